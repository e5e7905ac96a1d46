/*
 * Delivers named events synchronously to handlers grouped by target. On finds or creates the
 * target's observer, which owns the handlers; Emit walks observers and their handlers in
 * registration order and calls the matches. Removal marks an entry and frees it at once when no
 * emit runs; otherwise the outermost emit frees it on its way out. The stamp counter, emit depth
 * and pending flag are shared by all observers and nothing here locks, so calls must not overlap
 * across threads.
 */
#include "core/notification_center.h"

#include <algorithm>
#include <stdexcept>

namespace ot {

namespace {

std::uint64_t g_lastStamp = 0;  // stamp of the newest handler
int g_emitDepth = 0;            // emits running (nested emits count each)
bool g_compactPending = false;  // something was marked removed during an emit

}  // namespace

// ---------------------------------------------------------------------------------------------
// ArgArray

ArgArray::ArgArray(std::initializer_list<ArgValue> values) {
    // Checked before the first copy, because the loop writes into a fixed array without a bound of
    // its own.
    if (values.size() > kCapacity) throw std::length_error("ArgArray: too many values");
    for (const ArgValue& v : values) values_[size_++] = v;
}

void ArgArray::push_back(ArgValue value) {
    if (size_ == kCapacity) throw std::length_error("ArgArray: too many values");
    values_[size_++] = value;
}

const ArgValue& ArgArray::at(std::size_t i) const {
    if (i >= size_) throw std::out_of_range("ArgArray: no value at this position");
    return values_[i];
}

bool ArgArray::operator==(const ArgArray& other) const {
    // The four-iterator form also compares lengths, so a shorter list never equals a longer one.
    // Variants compare type before value: int 1 and float 1.0f differ.
    return std::equal(begin(), end(), other.begin(), other.end());
}

// ---------------------------------------------------------------------------------------------
// NotificationObserver

NotificationObserver::NotificationObserver(const void* target, EventCallBack fn,
                                           std::string_view eventName)
    : target_(target) {
    AddListener(eventName, std::move(fn));
}

NotificationObserver::Handler* NotificationObserver::live(std::string_view eventName) const {
    // A name can have a marked entry and a live one side by side when it is removed and added
    // again during an emit, so marked entries must be passed over.
    for (const auto& h : events_)
        if (!h->removed && h->name == eventName) return h.get();
    return nullptr;
}

void NotificationObserver::AddListener(std::string_view eventName, EventCallBack fn) {
    // Sweeps leftovers that the hub's own compaction does not reach, as in an observer held
    // outside the hub. During an emit this must not run: erasing would shift the indices being
    // walked and could free the running handler.
    if (g_emitDepth == 0) compact();
    if (live(eventName)) return;
    events_.push_back(
        std::make_unique<Handler>(Handler{std::string(eventName), std::move(fn), ++g_lastStamp}));
}

const EventCallBack* NotificationObserver::GetListener(std::string_view eventName) const {
    Handler* h = live(eventName);
    // Points into the handler itself, so it is valid only until that handler is freed.
    return h ? &h->fn : nullptr;
}

void NotificationObserver::RemoveListener(std::string_view eventName) {
    Handler* h = live(eventName);
    if (!h) return;
    h->removed = true;
    if (g_emitDepth > 0)
        g_compactPending = true;  // it may be running: free it later
    else
        compact();
}

void NotificationObserver::compact() {
    std::erase_if(events_, [](const auto& h) { return h->removed; });
}

// ---------------------------------------------------------------------------------------------
// NotificationCenter

NotificationCenter& NotificationCenter::GetInstance() {
    static NotificationCenter instance;
    return instance;
}

NotificationObserver* NotificationCenter::ObserverExisted(const void* target) {
    // A target removed and registered again during one emit gets a new observer; the marked one is
    // ignored here and freed later.
    for (const auto& o : observers_)
        if (!o->removed_ && o->target_ == target) return o.get();
    return nullptr;
}

std::size_t NotificationCenter::ObserverCount() const {
    return static_cast<std::size_t>(std::count_if(observers_.begin(), observers_.end(),
                                                  [](const auto& o) { return !o->removed_; }));
}

void NotificationCenter::On(const void* target, EventCallBack fn, std::string_view eventName) {
    if (NotificationObserver* o = ObserverExisted(target)) {
        // An existing target keeps its place in the call order, whatever it adds later.
        o->AddListener(eventName, std::move(fn));
        return;
    }
    observers_.push_back(std::make_unique<NotificationObserver>(target, std::move(fn), eventName));
}

void NotificationCenter::Off(const void* target, std::string_view eventName) {
    // The observer stays even when its last handler goes, so a later On keeps the target's old
    // position.
    if (NotificationObserver* o = ObserverExisted(target)) o->RemoveListener(eventName);
}

void NotificationCenter::UnRegisterAllObserver(const void* target) {
    NotificationObserver* o = ObserverExisted(target);
    if (!o) return;
    o->removed_ = true;
    if (g_emitDepth > 0)
        g_compactPending = true;  // one of its handlers may be running
    else
        compact();
}

void NotificationCenter::Emit(std::string_view eventName, const ArgArray& args) {
    // Handlers registered from here on (stamps above the horizon) wait for the next emit, and
    // observers appended during the walk lie beyond `count`.
    const std::uint64_t horizon = g_lastStamp;
    const std::size_t count = observers_.size();

    // Counts nested emits so that only the last one out compacts: an inner emit drops the depth
    // from 2 to 1 and frees nothing, the outer drops it to 0 and does.
    struct Depth {
        NotificationCenter& hub;
        Depth(NotificationCenter& h) : hub(h) { ++g_emitDepth; }
        ~Depth() {  // also when a handler throws: the emit ends and the failure goes on
            if (--g_emitDepth == 0 && g_compactPending) hub.compact();
        }
    } depth(*this);

    for (std::size_t i = 0; i < count; ++i) {
        // Index afresh each time: a handler may append to either vector.
        NotificationObserver* o = observers_[i].get();
        if (o->removed_) continue;
        for (std::size_t k = 0; k < o->events_.size(); ++k) {
            NotificationObserver::Handler* h = o->events_[k].get();
            // With a horizon of 7, a handler added during this walk gets stamp 8 and is skipped
            // here, but a nested emit started after that takes 8 as its horizon and calls it.
            if (h->removed || h->stamp > horizon || h->name != eventName) continue;
            // The call may mark this handler or its whole observer as removed; both stay allocated
            // until the outermost emit ends.
            h->fn(args);
            break;  // at most one handler per name and target
        }
    }
}

void NotificationCenter::compact() {
    g_compactPending = false;
    // Marked observers take their handlers with them, so the second pass visits only the
    // survivors.
    std::erase_if(observers_, [](const auto& o) { return o->removed_; });
    for (const auto& o : observers_) o->compact();
}

}  // namespace ot
