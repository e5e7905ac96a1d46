// The event hub: the game's one publish/subscribe channel. A component registers a handler
// for a named event under a target (normally itself); any code then emits the name with an
// argument array, and every handler registered for it runs at once, inside the emit.
//
// Design decisions:
// - Targets are compared by identity (their address); they are never dereferenced.
// - Handlers run in the order their targets first registered.
// - The registry may change while an emit walks it (a handler may register, remove, or destroy
//   a component). A handler registered during an emit first hears the next emit of its name;
//   a handler or target removed during an emit is not called later in that emit; nothing is
//   skipped or called twice. Removals during an emit only mark the entry, and the entries are
//   freed once the outermost emit has returned, so a handler may remove itself while it runs.
// - An argument array holds its values inline: emitting allocates nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ot {

// One value of an event's payload: a 32-bit int, a 32-bit float or a bool, with its type.
// (Write float literals as 1.5f: a double matches no alternative and does not compile.)
using ArgValue = std::variant<std::int32_t, float, bool>;

// The payload of an event: an ordered list of up to four values (may be empty).
class ArgArray {
  public:
    static constexpr std::size_t kCapacity = 4;

    ArgArray() = default;
    ArgArray(std::initializer_list<ArgValue> values);  // throws std::length_error if too long

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void push_back(ArgValue value);  // throws std::length_error when full
    const ArgValue& operator[](std::size_t i) const { return values_[i]; }
    const ArgValue* begin() const { return values_.data(); }
    const ArgValue* end() const { return values_.data() + size_; }

    // True when value I exists and has type T.
    template <class T>
    bool is(std::size_t i) const {
        return i < size_ && std::holds_alternative<T>(values_[i]);
    }
    // Value I as T. Reading past the end or as another type is a programming error and throws
    // (std::out_of_range, std::bad_variant_access), which ends the emit.
    template <class T>
    T get(std::size_t i) const {
        return std::get<T>(at(i));
    }
    std::int32_t getInt(std::size_t i) const { return get<std::int32_t>(i); }
    float getFloat(std::size_t i) const { return get<float>(i); }
    bool getBool(std::size_t i) const { return get<bool>(i); }

    bool operator==(const ArgArray& other) const;

  private:
    const ArgValue& at(std::size_t i) const;

    std::array<ArgValue, kCapacity> values_{};
    std::uint8_t size_ = 0;
};

// A handler: a callable bound to one object and one method, reading the event's arguments.
using EventCallBack = std::function<void(const ArgArray&)>;

// The handlers one target has registered, at most one per event name.
class NotificationObserver {
  public:
    NotificationObserver(const void* target, EventCallBack fn, std::string_view eventName);
    NotificationObserver(const NotificationObserver&) = delete;
    NotificationObserver& operator=(const NotificationObserver&) = delete;

    const void* Target() const { return target_; }
    void SetTarget(const void* target) { target_ = target; }

    // Adds FN under EVENTNAME unless the name already has a handler (then does nothing).
    void AddListener(std::string_view eventName, EventCallBack fn);
    // The handler for EVENTNAME, or null.
    const EventCallBack* GetListener(std::string_view eventName) const;
    // Removes the handler for EVENTNAME if there is one.
    void RemoveListener(std::string_view eventName);

  private:
    friend class NotificationCenter;
    struct Handler {
        std::string name;
        EventCallBack fn;
        std::uint64_t stamp;   // registration order; an emit calls only older handlers
        bool removed = false;  // removed during an emit, freed after it
    };
    Handler* live(std::string_view eventName) const;
    void compact();

    const void* target_;
    // Held by pointer so a handler added during its own call never moves the running one.
    std::vector<std::unique_ptr<Handler>> events_;
    bool removed_ = false;  // taken out of the hub during an emit, freed after it
};

class NotificationCenter {
  public:
    // The one hub, created on first use and kept for the whole run.
    static NotificationCenter& GetInstance();

    // Registers FN for EVENTNAME under TARGET; a second handler for the same (target, name)
    // is ignored and the first stays.
    void On(const void* target, EventCallBack fn, std::string_view eventName);
    void AddEventListener(const void* target, EventCallBack fn, std::string_view eventName) {
        On(target, std::move(fn), eventName);
    }
    void RegisterObserver(const void* target, EventCallBack fn, std::string_view eventName) {
        On(target, std::move(fn), eventName);
    }

    // Calls every handler registered for EVENTNAME with ARGS, before returning. Handlers may
    // emit in turn; those emits run to completion inside this one.
    void Emit(std::string_view eventName, const ArgArray& args = {});
    void PostNotification(std::string_view eventName, const ArgArray& args = {}) {
        Emit(eventName, args);
    }

    // Removes TARGET's handler for EVENTNAME; TARGET stays registered, even with none left.
    void Off(const void* target, std::string_view eventName);
    void RemoveEventListener(const void* target, std::string_view eventName) {
        Off(target, eventName);
    }
    void UnregisterObserver(const void* target, std::string_view eventName) {
        Off(target, eventName);
    }

    // Removes TARGET and all its handlers.
    void UnRegisterAllObserver(const void* target);
    void RemoveAllEventListeners(const void* target) { UnRegisterAllObserver(target); }

    // TARGET's observer, or null when TARGET is not registered.
    NotificationObserver* ObserverExisted(const void* target);

    // Number of registered targets.
    std::size_t ObserverCount() const;

  private:
    NotificationCenter() = default;
    void compact();

    std::vector<std::unique_ptr<NotificationObserver>> observers_;  // in registration order
};

}  // namespace ot
