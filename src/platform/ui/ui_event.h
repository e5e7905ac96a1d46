// UI events: the listener lists behind a button's onClick, a slider's onValueChanged and the
// like. Each listener carries the label "Component.Method" of the handler it calls, so the
// dump can say what every control does without running it.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace ot {

// The labels of a listener list as the dump shows them: ["GamePause.Resume", ...].
nlohmann::json listenerLabels(const std::vector<std::string>& labels);

template <class... Args>
class UiEvent {
  public:
    using Handler = std::function<void(Args...)>;

    // `label` names the handler as "Component.Method".
    void addListener(std::string label, Handler fn) {
        listeners_.push_back({std::move(label), std::move(fn)});
    }
    // Removes every listener with this label.
    void removeListener(const std::string& label) {
        std::erase_if(listeners_, [&](const Listener& l) { return l.label == label; });
    }
    void removeAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }

    // Calls the listeners in the order they were added. A listener may add or remove
    // listeners, or destroy the control, while it runs: each handler is copied before the
    // call, and listeners added during the call wait for the next invoke.
    void invoke(Args... args) const {
        const size_t n = listeners_.size();
        for (size_t i = 0; i < n && i < listeners_.size(); ++i) {
            Handler fn = listeners_[i].fn;
            if (fn) fn(args...);
        }
    }

    std::vector<std::string> labels() const {
        std::vector<std::string> out;
        for (const auto& l : listeners_) out.push_back(l.label);
        return out;
    }
    nlohmann::json dump() const;

  private:
    struct Listener {
        std::string label;
        Handler fn;
    };
    std::vector<Listener> listeners_;
};

template <class... Args>
nlohmann::json UiEvent<Args...>::dump() const {
    return listenerLabels(labels());
}

}  // namespace ot
