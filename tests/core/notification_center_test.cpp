/*
 * Exercises the event hub through probes that write each delivery into one shared log, so a single
 * comparison checks who was called, in what order and with which values. The hub is one object for
 * the whole process; probes sign off when destroyed, and the fixture checks that it is empty
 * before and after each test. The harder cases change the listeners while an emit is running: by
 * adding, removing, destroying, emitting again and throwing. The last tests cover the argument
 * array and the event names.
 */
#include "core/notification_center.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "core/constants.h"

namespace {

using ot::ArgArray;
using ot::NotificationCenter;
using Event = ot::Constants::EventName;

NotificationCenter& hub() {
    return NotificationCenter::GetInstance();
}

// Writes a space and a type letter before each number, so int 1 and float 1 look different in the
// log. Floats are cut to four characters: 0.25 becomes "0.250000" and then "f0.25". No arguments
// give an empty text.
std::string describe(const ArgArray& args) {
    std::string text;
    for (const ot::ArgValue& v : args) {
        text += ' ';
        if (auto* i = std::get_if<std::int32_t>(&v)) text.append("i").append(std::to_string(*i));
        if (auto* f = std::get_if<float>(&v))
            text.append("f").append(std::to_string(*f).substr(0, 4));
        if (auto* b = std::get_if<bool>(&v)) text.append(*b ? "true" : "false");
    }
    return text;
}

// A target that records every delivery as "name:event args" into a shared list, and removes
// itself from the hub when destroyed, as components do.
struct Probe {
    Probe(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log) {}
    // The handlers hold a pointer to this probe, so they must leave the hub before it goes.
    ~Probe() { hub().UnRegisterAllObserver(this); }

    // Registers for EVENT; THEN runs after the delivery is recorded.
    void listen(std::string_view event, std::function<void(const ArgArray&)> then = {}) {
        // The event name is copied into a string, so the handler does not depend on the caller's
        // view staying valid.
        hub().On(
            this,
            [this, event = std::string(event), then](const ArgArray& args) {
                std::string entry = name;
                entry.append(":").append(event).append(describe(args));
                log.push_back(entry);
                // Runs last because it may destroy this very probe; after that, the name and the
                // log reference must not be touched.
                if (then) then(args);
            },
            event);
    }

    std::string name;
    std::vector<std::string>& log;
};

class EventHub : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(hub().ObserverCount(), 0u); }
    // Probes are locals of the test body and are already destroyed here, so anything left was not
    // signed off.
    void TearDown() override { EXPECT_EQ(hub().ObserverCount(), 0u) << "a probe leaked"; }

    std::vector<std::string> log;
};

using Strings = std::vector<std::string>;
constexpr std::string_view kScore = Event::OnUpdateGameScore;
constexpr std::string_view kWheelie = Event::OnUpdateWheelieView;
constexpr std::string_view kCoin = Event::OnUpdateCoin;

// The order is that of registration, not of declaration: c comes first although it is declared
// last.
TEST_F(EventHub, DeliversToEveryListenerInRegistrationOrder) {
    Probe a("a", log), b("b", log), c("c", log);
    c.listen(kScore);
    a.listen(kScore);
    b.listen(kWheelie);
    b.listen(kScore);
    hub().Emit(kScore, {120});
    hub().Emit(kWheelie, {1.5f, 0.25f});
    hub().Emit(kWheelie);
    hub().Emit(Event::OnEndGame, {true});  // nobody listens: nothing happens
    EXPECT_EQ(log, (Strings{"c:OnUpdateGameScore i120", "a:OnUpdateGameScore i120",
                            "b:OnUpdateGameScore i120", "b:OnUpdateWheelieView f1.50 f0.25",
                            "b:OnUpdateWheelieView"}));
}

// The second call is ignored without an error; it neither replaces the first handler nor runs
// beside it.
TEST_F(EventHub, SecondRegistrationForTheSameEventKeepsTheFirst) {
    Probe a("a", log);
    a.listen(kScore);
    hub().On(
        &a, [&](const ArgArray&) { log.push_back("second handler"); }, kScore);
    hub().Emit(kScore, {1});
    EXPECT_EQ(log, (Strings{"a:OnUpdateGameScore i1"}));
}

TEST_F(EventHub, OffRemovesOneHandlerAndUnregisterRemovesTheTarget) {
    Probe a("a", log), b("b", log);
    a.listen(kScore);
    a.listen(kCoin);
    b.listen(kScore);
    hub().Off(&a, kScore);
    hub().Off(&a, kWheelie);  // no such handler: nothing happens
    hub().Emit(kScore, {2});
    hub().Emit(kCoin);
    EXPECT_EQ(log, (Strings{"b:OnUpdateGameScore i2", "a:OnUpdateCoin"}));

    hub().Off(&a, kCoin);
    ASSERT_NE(hub().ObserverExisted(&a), nullptr) << "Off keeps the target, even with no handler";
    EXPECT_EQ(hub().ObserverExisted(&a)->GetListener(kCoin), nullptr);

    hub().UnRegisterAllObserver(&b);
    EXPECT_EQ(hub().ObserverExisted(&b), nullptr);
    hub().UnRegisterAllObserver(&b);  // not registered: nothing happens
    log.clear();
    hub().Emit(kScore, {3});
    EXPECT_TRUE(log.empty());
}

// Each removal is followed by a post that must leave no trace in the log, which is why only two
// entries remain.
TEST_F(EventHub, AliasesDoWhatTheyName) {
    Probe a("a", log);
    hub().AddEventListener(
        &a, [&](const ArgArray&) { log.push_back("score"); }, kScore);
    hub().RegisterObserver(
        &a, [&](const ArgArray&) { log.push_back("coin"); }, kCoin);
    hub().PostNotification(kScore);
    hub().RemoveEventListener(&a, kScore);
    hub().PostNotification(kScore);
    hub().PostNotification(kCoin);
    hub().UnregisterObserver(&a, kCoin);
    hub().PostNotification(kCoin);
    hub().On(
        &a, [&](const ArgArray&) { log.push_back("wheelie"); }, kWheelie);
    hub().RemoveAllEventListeners(&a);
    hub().PostNotification(kWheelie);
    EXPECT_EQ(log, (Strings{"score", "coin"}));
}

TEST_F(EventHub, NestedEmitIsDeliveredCompletelyBeforeTheOuterGoesOn) {
    Probe a("a", log), b("b", log), c("c", log);
    a.listen(kScore, [](const ArgArray&) { hub().Emit(kCoin); });
    b.listen(kScore);
    c.listen(kCoin);
    // Registered for the coin event after c, yet a hears it first: the place in the order belongs
    // to the target, from its first registration, not to the single handler.
    a.listen(kCoin);
    hub().Emit(kScore, {7});
    EXPECT_EQ(log, (Strings{"a:OnUpdateGameScore i7", "a:OnUpdateCoin", "c:OnUpdateCoin",
                            "b:OnUpdateGameScore i7"}));
}

// The wheelie widget case: a listener's handler activates an object that registers itself for
// the same event. It hears from the next emit on, and never twice in one.
TEST_F(EventHub, ListenerRegisteredDuringAnEmitHearsFromTheNextEmit) {
    Probe hud("hud", log), widget("widget", log), late("late", log);
    bool widgetActive = false;
    // The first wheelie event adds the widget while that same emit is under way. It must stay out
    // of this delivery and come last in the next one.
    hud.listen(kWheelie, [&](const ArgArray&) {
        if (widgetActive) return;
        widgetActive = true;
        widget.listen(kWheelie);
    });
    late.listen(kScore);  // already registered: gains a handler mid-emit below
    hud.listen(kScore, [&](const ArgArray&) { late.listen(kWheelie); });

    hub().Emit(kScore, {0});
    hub().Emit(kWheelie, {0.5f, 0.1f});
    EXPECT_EQ(log, (Strings{"hud:OnUpdateGameScore i0", "late:OnUpdateGameScore i0",
                            "hud:OnUpdateWheelieView f0.50 f0.10",
                            "late:OnUpdateWheelieView f0.50 f0.10"}));
    log.clear();
    hub().Emit(kWheelie);
    EXPECT_EQ(log, (Strings{"hud:OnUpdateWheelieView", "late:OnUpdateWheelieView",
                            "widget:OnUpdateWheelieView"}));
}

// The waiting applies to each emit separately. The nested coin emit starts after b has registered,
// so b hears it even though the outer score emit is still running.
TEST_F(EventHub, ListenerRegisteredDuringAnEmitHearsANestedEmit) {
    Probe a("a", log), b("b", log);
    a.listen(kScore, [&](const ArgArray&) {
        b.listen(kCoin);
        hub().Emit(kCoin);
    });
    hub().Emit(kScore, {1});
    EXPECT_EQ(log, (Strings{"a:OnUpdateGameScore i1", "b:OnUpdateCoin"}));
}

TEST_F(EventHub, ListenerRemovedDuringAnEmitIsNotCalledLater) {
    Probe a("a", log), c("c", log), d("d", log);
    // Held by pointer so that a handler can destroy them in the middle of an emit.
    auto b = std::make_unique<Probe>("b", log);
    auto self = std::make_unique<Probe>("self", log);
    // `self` destroys itself inside its own handler (a component destroyed at once), and `a`
    // destroys `b`, which comes later; `d` leaves and registers again, so it waits.
    self->listen(kScore, [&](const ArgArray&) { self.reset(); });
    a.listen(kScore, [&, done = false](const ArgArray&) mutable {
        // The changes are made only once. Without this, the second emit would take d out and add
        // it again, and d would miss that delivery too.
        if (std::exchange(done, true)) return;
        b.reset();
        hub().UnRegisterAllObserver(&d);
        // Registering again makes d a new listener: it sits out the current emit although it had
        // been in the list when the emit began.
        d.listen(kScore);
        hub().Off(&c, kScore);
    });
    b->listen(kScore);
    c.listen(kScore);
    d.listen(kScore);
    hub().Emit(kScore, {5});
    EXPECT_EQ(log, (Strings{"self:OnUpdateGameScore i5", "a:OnUpdateGameScore i5"}));
    EXPECT_EQ(self, nullptr);
    log.clear();
    // b is destroyed and c has no handler left, so only a and d answer.
    hub().Emit(kScore, {6});
    EXPECT_EQ(log, (Strings{"a:OnUpdateGameScore i6", "d:OnUpdateGameScore i6"}));
}

TEST_F(EventHub, FailureInAHandlerEndsTheEmitAndReachesTheEmitter) {
    Probe a("a", log), b("b", log), c("c", log);
    a.listen(kScore);
    b.listen(kScore, [&](const ArgArray& args) {
        // Removes a target in the middle of an emit that is about to end by an exception. The
        // removal must still hold afterwards, and c, next in line, is not reached.
        hub().UnRegisterAllObserver(&a);
        args.getFloat(0);  // the value is an int: a programming error
    });
    c.listen(kScore);
    EXPECT_THROW(hub().Emit(kScore, {1}), std::bad_variant_access);
    EXPECT_EQ(log, (Strings{"a:OnUpdateGameScore i1", "b:OnUpdateGameScore i1"}));
    EXPECT_EQ(hub().ObserverExisted(&a), nullptr);

    // The hub is whole again: the next emit reaches the remaining listeners.
    hub().Off(&b, kScore);
    // With b's throwing handler taken off, this emit can run to its end.
    log.clear();
    hub().Emit(kScore, {2});
    EXPECT_EQ(log, (Strings{"c:OnUpdateGameScore i2"}));
}

// A wrong type and a wrong index fail differently: getInt(1) finds a float and getInt(3) finds
// nothing. Asking for the type past the end is allowed and answers false.
TEST(ArgArrayTest, KeepsTypesAndRefusesMisuse) {
    ArgArray args{3, 0.5f, true};
    ASSERT_EQ(args.size(), 3u);
    EXPECT_TRUE(args.is<std::int32_t>(0));
    EXPECT_TRUE(args.is<float>(1));
    EXPECT_TRUE(args.is<bool>(2));
    EXPECT_FALSE(args.is<bool>(3));
    EXPECT_EQ(args.getInt(0), 3);
    EXPECT_EQ(args.getFloat(1), 0.5f);
    EXPECT_TRUE(args.getBool(2));
    EXPECT_THROW(args.getInt(1), std::bad_variant_access);
    EXPECT_THROW(args.getInt(3), std::out_of_range);
    EXPECT_EQ(args, (ArgArray{3, 0.5f, true}));
    EXPECT_FALSE(args == (ArgArray{3, 0.5f, false}));
    EXPECT_FALSE(args == (ArgArray{3, 0.5f}));

    // The array holds at most four values: this fourth one fits, a fifth is refused, and the
    // constructor keeps the same limit.
    args.push_back(1);
    EXPECT_THROW(args.push_back(2), std::length_error);
    EXPECT_THROW((ArgArray{1, 2, 3, 4, 5}), std::length_error);
}

TEST(ConstantsTest, EventNamesHoldTheirOwnNames) {
    const auto& names = ot::Constants::AllEventNames();
    // A set drops repeats, so equal sizes mean that no two events share a name; otherwise
    // listeners of one would hear the other.
    EXPECT_EQ(std::set<std::string_view>(names.begin(), names.end()).size(), names.size());
    EXPECT_EQ(ot::Constants::EventName::OnUpdateWheelieView, "OnUpdateWheelieView");
    EXPECT_EQ(ot::Constants::WatchAdsFailed, "Failed to load Ads");
    EXPECT_EQ(static_cast<int>(ot::GameDriveType::Endless), 1);
}

}  // namespace
