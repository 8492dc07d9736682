#pragma once
// Outside services by type: the game asks for an interface, a program or a test chooses which
// implementation stands behind it.

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

namespace trovanix {

class ServiceRegistry {
public:
    template <class T>
    T& set(std::shared_ptr<T> service) {
        T& ref = *service;
        const std::size_t slot = slotOf<T>();
        if (services_.size() <= slot) services_.resize(slot + 1);
        services_[slot] = std::move(service);
        return ref;
    }
    // Looked up by a number per type rather than by type name: the interface asks for its state
    // many times a frame.
    template <class T>
    T* get() const {
        const std::size_t slot = slotOf<T>();
        return slot < services_.size() ? static_cast<T*>(services_[slot].get()) : nullptr;
    }
    // The registered service, or a default-constructed local implementation registered on first use.
    template <class T, class Default = T>
    T& getOrCreate() {
        if (T* s = get<T>()) return *s;
        return set<T>(std::make_shared<Default>());
    }

private:
    static std::size_t nextSlot() {
        static std::atomic<std::size_t> next{0};
        return next++;
    }
    template <class T>
    static std::size_t slotOf() {
        static const std::size_t slot = nextSlot();
        return slot;
    }

    std::vector<std::shared_ptr<void>> services_;
};

}  // namespace trovanix
