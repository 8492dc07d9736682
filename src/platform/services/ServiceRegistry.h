#pragma once
// Outside services by type: the game asks for an interface, a program or a test chooses which
// implementation stands behind it.

#include <map>
#include <memory>
#include <typeindex>

namespace trovanix {

class ServiceRegistry {
public:
    template <class T>
    T& set(std::shared_ptr<T> service) {
        T& ref = *service;
        services_[std::type_index(typeid(T))] = std::move(service);
        return ref;
    }
    template <class T>
    T* get() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    // The registered service, or a default-constructed local implementation registered on first use.
    template <class T, class Default = T>
    T& getOrCreate() {
        if (T* s = get<T>()) return *s;
        return set<T>(std::make_shared<Default>());
    }

private:
    std::map<std::type_index, std::shared_ptr<void>> services_;
};

}  // namespace trovanix
