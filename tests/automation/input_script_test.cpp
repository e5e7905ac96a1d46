// The input-script and command-line parsers: good lines become events, bad ones name their line.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "automation/input_script.h"
#include "automation/recorder.h"
#include "platform/app/options.h"
#include "platform/input/input.h"

namespace ot {
namespace {

TEST(InputScript, ParsesEveryVerbInFrameOrder) {
    const char* text = "# a ride\n"
                       "20 key down W\n"
                       "10 axis Horizontal -0.5\n"
                       "10 axis Mouse X 2\n"
                       "12 accel 0.3 0 -1\n"
                       "30 click Race/Pause Button\n"
                       "31 slider Settings/Music 0.25\n"
                       "32 toggle Settings/Vibrate off\n"
                       "33 dropdown Settings/Steer 2\n"
                       "34 text Settings/Code  give me coins \n"
                       "40 dump out.json  # trailing comment\n"
                       "41 screenshot shot.png\n";
    ScriptParse p = parseInputScript(text, "s.txt");
    ASSERT_EQ(p.error, "");
    ASSERT_EQ(p.events.size(), 11u);
    EXPECT_EQ(p.events[0].frame, 10);
    EXPECT_EQ(p.events[0].verb, ScriptVerb::Axis);
    EXPECT_FLOAT_EQ(p.events[0].value.x, -0.5f);
    EXPECT_EQ(p.events[1].name, "Mouse X");
    EXPECT_EQ(p.events[3].verb, ScriptVerb::Key);
    EXPECT_TRUE(p.events[3].down);
    EXPECT_EQ(p.events[4].name, "Race/Pause Button");
    EXPECT_FLOAT_EQ(p.events[6].value.x, 0.0f);
    EXPECT_EQ(p.events[8].text, "give me coins");
    EXPECT_EQ(p.events[9].name, "out.json");
    EXPECT_EQ(p.events[9].line, 11);
}

TEST(InputScript, BadLinesNameFileAndLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"x key down W", "s.txt:1: a line starts with its frame number (1 or more), not \"x\""},
        {"0 key down W", "s.txt:1: a line starts with its frame number (1 or more), not \"0\""},
        {"\n5", "s.txt:2: frame 5 has no verb"},
        {"5 jump", "s.txt:1: unknown verb \"jump\""},
        {"5 key down", "s.txt:1: usage: FRAME key down|up KEY"},
        {"5 key sideways W", "s.txt:1: key takes down or up, not \"sideways\""},
        {"5 key down Wx", "s.txt:1: unknown key \"Wx\""},
        {"5 axis Turbo 1",
         "s.txt:1: unknown axis \"Turbo\" (Horizontal, Vertical, Mouse X, Mouse Y)"},
        {"5 axis Horizontal fast", "s.txt:1: axis value must be a number or off, not \"fast\""},
        {"5 accel 1 2", "s.txt:1: usage: FRAME accel X Y Z"},
        {"5 toggle A maybe", "s.txt:1: toggle takes on or off, not \"maybe\""},
        {"5 dropdown A -1", "s.txt:1: dropdown takes an option index, not \"-1\""},
        // Past what the event holds exactly (a fuzzer's find: past an int, too).
        {"5 dropdown A 999999999999",
         "s.txt:1: dropdown takes an option index, not \"999999999999\""},
        {"5 dropdown A 16777217", "s.txt:1: dropdown takes an option index, not \"16777217\""},
        {"5 dump", "s.txt:1: usage: FRAME dump FILE"},
    };
    for (const Case& c : cases) {
        ScriptParse p = parseInputScript(c.text, "s.txt");
        EXPECT_EQ(p.error, c.error) << c.text;
        EXPECT_TRUE(p.events.empty());
    }
}

// Every blank splits words alike, so a value never starts inside its path and what parses
// formats back to lines that parse again (a fuzzer's find: a carriage return mid-line).
TEST(InputScript, EveryBlankSeparatesWordsAlike) {
    ScriptParse p = parseInputScript("5 text Name\rhello\vthere\r\n", "s");
    ASSERT_EQ(p.error, "");
    ASSERT_EQ(p.events.size(), 1u);
    EXPECT_EQ(p.events[0].name, "Name");
    EXPECT_EQ(p.events[0].text, "hello\vthere");
    EXPECT_EQ(parseInputScript("5 text Name\r\n", "s").error, "s:1: usage: FRAME text PATH VALUE");
    ScriptParse again = parseInputScript(formatScriptEvent(p.events[0]), "again");
    ASSERT_EQ(again.error, "");
    EXPECT_EQ(again.events[0].text, p.events[0].text);
}

// The names the controls table uses for the arrow keys work in scripts too.
TEST(InputScript, ArrowKeysGoByTheirShortNamesToo) {
    const std::pair<const char*, Key> cases[] = {{"Left", Key::LeftArrow},
                                                 {"Right", Key::RightArrow},
                                                 {"up", Key::UpArrow},
                                                 {"Down", Key::DownArrow},
                                                 {"DownArrow", Key::DownArrow}};
    for (const auto& [name, key] : cases) {
        ScriptParse p = parseInputScript(std::string("5 key down ") + name, "s");
        ASSERT_EQ(p.error, "") << name;
        EXPECT_EQ(keyFromName(p.events[0].name), key) << name;
    }
}

// What a bad line echoes is escaped, so binary garbage never reaches the terminal raw.
TEST(InputScript, BadBytesAreEscapedInMessages) {
    struct Case {
        std::string text, error;
    } cases[] = {
        {"1 key down W\n\xff\xfe garbage\n",
         "s:2: a line starts with its frame number (1 or more), not \"\\xff\\xfe\""},
        {"1 \x1b[2Jwheelie", "s:1: unknown verb \"\\x1b[2Jwheelie\""},
        {"1 key down caf\xc3\xa9", "s:1: unknown key \"caf\xc3\xa9\""},  // valid UTF-8 stays
    };
    for (const Case& c : cases) EXPECT_EQ(parseInputScript(c.text, "s").error, c.error);
}

TEST(InputScript, RecordedLinesParseBackToTheSameEvents) {
    ScriptParse p =
        parseInputScript("3 key up LeftShift\n4 axis Vertical 0.5\n5 toggle A on\n", "s");
    std::string again;
    for (auto& e : p.events) again += formatScriptEvent(e) + "\n";
    EXPECT_EQ(again, "3 key up LeftShift\n4 axis Vertical 0.5\n5 toggle A on\n");
}

// A replay's lines: every device line comes back as the same line, and every number as the
// same float to the bit (one step off and a replay drifts from its ride).
TEST(InputScript, ReplayLinesParseBackToTheSameBits) {
    const std::string lines =
        "0 replay 1\n0 pref Coins int 5\n2 axis Horizontal off\n3 pointer 640.5 12 down\n"
        "3 pointer 641 13\n4 pointer 1 2 up\n5 motion -3 0.25\n6 pad connected\n"
        "7 pad button DpadLeft down\n8 pad axis RightTrigger 0.75\n9 pad disconnected\n"
        "10 focus lost\n11 type a b\n12 dt 0.016666668 0.1 1e-07\n13 end\n";
    ScriptParse p = parseInputScript(lines, "s");
    ASSERT_EQ(p.error, "");
    std::string again;
    for (auto& e : p.events) again += formatScriptEvent(e) + "\n";
    EXPECT_EQ(again, lines);

    // Floats with no short decimal form: a third, the smallest normal, a tenth's neighbour.
    for (float v : {1.0f / 3.0f, 1.17549435e-38f, std::nextafter(0.1f, 1.0f), -9.80665f}) {
        ScriptEvent e;
        e.frame = 1;
        e.verb = ScriptVerb::Accel;
        e.value = {v, -v, v * 7};
        ScriptParse back = parseInputScript(formatScriptEvent(e), "s");
        ASSERT_EQ(back.error, "");
        EXPECT_EQ(std::bit_cast<uint32_t>(back.events[0].value.x), std::bit_cast<uint32_t>(v));
        EXPECT_EQ(std::bit_cast<uint32_t>(back.events[0].value.z), std::bit_cast<uint32_t>(v * 7));
    }
}

TEST(InputScript, ReplayLineErrors) {
    const std::pair<const char*, const char*> cases[] = {
        {"5 seed 3", "s:1: \"seed\" belongs to frame 0"},
        {"0 key down W", "s:1: a line starts with its frame number (1 or more), not \"0\""},
        {"3 pointer 1", "s:1: usage: FRAME pointer X Y [down|up]"},
        {"3 pointer 1 2 sideways", "s:1: pointer takes down or up, not \"sideways\""},
        {"3 pad button Z down", "s:1: unknown pad button \"Z\""},
        {"3 pad axis LeftX far", "s:1: pad axis value must be a number, not \"far\""},
        {"3 pad", "s:1: usage: FRAME pad connected|disconnected, FRAME pad button NAME down|up, "
                  "FRAME pad axis NAME VALUE"},
        {"3 focus found", "s:1: usage: FRAME focus lost"},
        {"3 dt 0.1 -1", "s:1: a frame time is a number of seconds from 0 to 1, not \"-1\""},
        {"3 dt nan", "s:1: a frame time is a number of seconds from 0 to 1, not \"nan\""},
        {"3 end now", "s:1: usage: FRAME end"},
    };
    for (const auto& [line, error] : cases)
        EXPECT_EQ(parseInputScript(line, "s").error, error) << line;
}

// The recorder leaves out feeds that change nothing (the autopilot's every-frame axis, a key
// held down) and keeps every one that does, in order.
TEST(SessionRecorder, KeepsOnlyTheFeedsThatChangeSomething) {
    SessionRecorder rec;
    auto key = [](Key k, bool down) {
        InputEvent e;
        e.kind = InputEvent::Kind::Key;
        e.code = static_cast<uint8_t>(k);
        e.down = down;
        return e;
    };
    InputEvent axis;
    axis.kind = InputEvent::Kind::Axis;
    axis.value.x = 0.5f;
    InputEvent lost;
    lost.kind = InputEvent::Kind::ReleaseAll;
    for (long f = 1; f <= 4; ++f) {
        rec.beginFrame(f);
        rec.frameTime(f == 3 ? 0.05f : 0.02f);
        rec.fed(key(Key::W, true));  // held: only the first counts
        rec.fed(axis);               // the same value: only the first counts
        if (f == 2) rec.fed(lost);   // lets W go: the next down counts again
    }
    EXPECT_EQ(rec.text(4).substr(rec.text(4).find("1 dt")),
              "1 dt 0.02\n1 key down W\n1 axis Horizontal 0.5\n2 focus lost\n3 dt 0.05\n"
              "3 key down W\n4 dt 0.02\n4 end\n");
}

TEST(Options, ValuesAndErrors) {
    OptionsResult ok = parseOptions({"--headless", "--frames", "10", "--dt", "0.02", "--seed", "7",
                                     "--scene", "Level1", "--ads", "nofill"});
    ASSERT_EQ(ok.error, "");
    EXPECT_TRUE(ok.options.headless);
    EXPECT_EQ(*ok.options.frames, 10);
    EXPECT_FLOAT_EQ(ok.options.dt, 0.02f);
    EXPECT_EQ(ok.options.ads, "nofill");

    struct Case {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "ten"}, "--frames takes a whole number of frames, not \"ten\""},
        {{"--dt", "0"}, "--dt takes a frame time in seconds between 0 and 1, not \"0\""},
        // Above 0 as written, 0 as the float the game steps with.
        {{"--dt", "1e-46"}, "--dt takes a frame time in seconds between 0 and 1, not \"1e-46\""},
        {{"--fly\x1b[2J"}, "unknown option \"--fly\\x1b[2J\" (see --help)"},
        {{"--ads", "maybe"}, "--ads takes fill, nofill or skip, not \"maybe\""},
        {{"--fly"}, "unknown option \"--fly\" (see --help)"},
    };
    for (const Case& c : cases) EXPECT_EQ(parseOptions(c.args).error, c.error);

    EXPECT_TRUE(parseOptions({"--version"}).options.version);

    OptionsResult prefs = parseOptions({"--data-dir", "/tmp/x", "prefs", "get", "Coins"});
    EXPECT_TRUE(prefs.options.prefsCommand);
    EXPECT_EQ(prefs.options.dataDir, "/tmp/x");
    EXPECT_EQ(prefs.options.prefsArgs, (std::vector<std::string>{"get", "Coins"}));
}

// Every key a script may name is listed in the help, with the short arrow names.
TEST(Options, HelpListsEveryKeyName) {
    const std::string help = helpText();
    for (size_t k = 1; k < static_cast<size_t>(Key::Count); ++k) {
        const std::string name(keyName(static_cast<Key>(k)));
        EXPECT_NE(help.find(" " + name + ","), std::string::npos) << name;
    }
    EXPECT_NE(help.find("Left, Right, Up and Down"), std::string::npos);
}

}  // namespace
}  // namespace ot
