#pragma once
// The bot's drivers for the special modes, around the driving bot's deliveries:
//
// - rodeo: the rodeo level manager's pallets onto their own points (the level ends with the last);
// - pallet pressure: waits for the drops, takes every landed pallet to a free storage bay of the
//   level ("StorageBays", one child a bay) before the next drop is due, keeps out of the drop zone
//   while pallets fall, says when the next round may start, and parks once the finish shows.
//
// Each job is a fresh driving bot that reads the level as it stands then, so pallets that have
// landed since are in its map.

#include <memory>
#include <string_view>
#include <vector>

#include "bot/ControlState.h"
#include "bot/DrivingBot.h"
#include "bot/LevelMap.h"

namespace trovanix {
class Engine;
class GameObject;
}  // namespace trovanix

namespace trovanix::bot {

class ModeDriver {
public:
    virtual ~ModeDriver() = default;
    virtual ControlState step(Steering steering) = 0;
    // The bot working now (its phase, why it gave up).
    virtual const DrivingBot& bot() const = 0;
    // Pallet pressure: the between-rounds panel may be closed (nothing left to clear).
    virtual bool readyForNextRound() const { return true; }
};

// The driver for the level scene's mode; none for a level the driving bot plays by itself.
std::unique_ptr<ModeDriver> MakeModeDriver(Engine& engine, std::string_view scene,
                                           std::function<void(const std::string&)> trace);

}  // namespace trovanix::bot
