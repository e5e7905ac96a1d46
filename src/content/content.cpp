#include "content/content.h"

namespace ot::content {

void registerAll() {}

}  // namespace ot::content
