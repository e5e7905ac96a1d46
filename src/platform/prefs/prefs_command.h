// `overtake prefs ...`: reads and edits the saved data from the command line.
//   prefs list                       every key as "KEY TYPE VALUE", in key order
//   prefs get KEY                    the value alone
//   prefs set KEY int|float VALUE    writes one key; an existing key keeps its type
//   prefs reset                      erases every key
// Exit codes: 0 done, 1 the key is absent (get) or the store cannot be written, 2 bad usage or
// a bad value (nothing is changed then).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace ot {

// ARGS are the words after "prefs" (a leading "--data-dir DIR" is accepted there too); DATADIR
// is the store's folder ("" for the default one).
int runPrefsCommand(const std::vector<std::string>& args, const std::string& dataDir);
int runPrefsCommand(const std::vector<std::string>& args, const std::string& dataDir,
                    std::ostream& out, std::ostream& err);

}  // namespace ot
