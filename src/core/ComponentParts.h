#pragma once
// A component made of parts: plain classes it owns, each with its own state, whose scene fields
// and named handlers are part of the component's own tables. A scene file and a widget binding see
// one component; the part's code sees only itself.
//
//   class DrivingControls {                       // a part: not a component
//       static void describeFields(FieldTable<DrivingControls>& fields);
//       static void describeHandlers(PartHandlerTable<DrivingControls>& handlers);
//   };
//   TROVANIX_REGISTER_COMPONENT(UIManager) { includePartFields(fields, &UIManager::_controls); }
//   TROVANIX_REGISTER_HANDLERS(UIManager) { includePartHandlers(handlers, &UIManager::_controls); }
//
// The part's names join the component's table under the same names, so they must not clash with
// the component's own or another part's: a name already in the table when a part is included is
// refused (std::logic_error, at registration, before main).

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/EventBinding.h"

namespace trovanix {

// Named handlers of a part, in the shapes a component's handler table takes.
template <class Part>
class PartHandlerTable {
public:
    struct Entry {
        std::string name;
        HandlerArg arg = HandlerArg::None;
        std::function<void(Part&, const HandlerArgs&)> call;
    };

    void add(std::string name, void (Part::*fn)()) {
        push(std::move(name), HandlerArg::None, [fn](Part& p, const HandlerArgs&) { (p.*fn)(); });
    }
    void add(std::string name, void (Part::*fn)(float)) {
        push(std::move(name), HandlerArg::Float, [fn](Part& p, const HandlerArgs& a) { (p.*fn)(a.f); });
    }
    void add(std::string name, void (Part::*fn)(int)) {
        push(std::move(name), HandlerArg::Int, [fn](Part& p, const HandlerArgs& a) { (p.*fn)(a.i); });
    }
    void add(std::string name, void (Part::*fn)(bool)) {
        push(std::move(name), HandlerArg::Bool, [fn](Part& p, const HandlerArgs& a) { (p.*fn)(a.b); });
    }
    void add(std::string name, void (Part::*fn)(GameObject*)) {
        push(std::move(name), HandlerArg::Object, [fn](Part& p, const HandlerArgs& a) { (p.*fn)(a.object); });
    }
    std::vector<Entry>& entries() { return entries_; }

private:
    template <class F>
    void push(std::string name, HandlerArg arg, F&& call) {
        entries_.push_back({std::move(name), arg, std::forward<F>(call)});
    }
    std::vector<Entry> entries_;
};

// Adds the part's scene fields to the owner's field table; each reads into the owner's part.
template <class Owner, class Part>
void includePartFields(FieldTable<Owner>& fields, Part Owner::*part) {
    auto table = std::make_shared<FieldTable<Part>>();
    Part::describeFields(*table);
    const std::vector<std::string> taken = fields.names();
    for (const std::string& name : table->names()) {
        if (std::find(taken.begin(), taken.end(), name) != taken.end())
            throw std::logic_error("a part's field '" + name + "' is already a field of its component");
        fields.addCustom(
            name,
            [table, part, name](Owner& owner, const auto& value, FieldContext& ctx) {
                table->read(owner.*part, name, value, ctx);
            },
            [table, part, name](const Owner& from, Owner& to, const CopyMap& map) {
                table->copyField(from.*part, to.*part, name, map);
            });
    }
}

// Adds the part's handlers to the owner's handler table; each calls the owner's part.
template <class Owner, class Part>
void includePartHandlers(HandlerTable<Owner>& handlers, Part Owner::*part) {
    PartHandlerTable<Part> table;
    Part::describeHandlers(table);
    for (auto& entry : table.entries()) {
        for (const HandlerEntry& own : handlers.entries())
            if (own.name == entry.name)
                throw std::logic_error("a part's handler '" + entry.name + "' is already a handler of its component");
        handlers.entries().push_back(
            {std::move(entry.name), entry.arg,
             [part, call = std::move(entry.call)](Component& c, const HandlerArgs& a) {
                 call(static_cast<Owner&>(c).*part, a);
             }});
    }
}

}  // namespace trovanix
