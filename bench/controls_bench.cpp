// The driving controls in a running level: the real in-level interface, a finger on the pedal, one
// turning the wheel and one on the fork lever (or the gamepad driving), and a stand-in forklift
// that reads every control through DrivingInput in each physics step. Reports the cost of a frame
// and heap allocations per frame, with info lines kept (to a sink that drops them) and with info
// lines off; the control path itself allocates nothing in either.

#include <benchmark/benchmark.h>

#include "alloc_counter.h"
#include "core/AppStart.h"
#include "core/Settings.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Widget.h"
#include "profile/PlayerDataManager.h"
#include "session/UIManager.h"
#include "vehicle/DrivingInput.h"

using namespace trovanix;

namespace {

class ReadingForklift : public Component {
    TROVANIX_COMPONENT(ReadingForklift)
public:
    DrivingInput* input = nullptr;
    float sink = 0;
    void FixedUpdate() override {
        if (!input) input = FindDrivingInput(engine());
        int held = 0;
        for (const char* id : {"forward", "brake", "left", "right", "leftRightSlider", "up", "down"})
            held += input->GetControls(id) ? 1 : 0;
        if (!input->GetControls("forward") && !input->GetControls("brake")) input->ZeroButtonSliders();
        sink += static_cast<float>(held) + input->GetForwardButtonSpeed() + input->GetReverseButtonSpeed() +
                input->GetUpDownSlider() + input->steeringWheelInput() + (input->usingJoystickControls() ? 1.0f : 0.0f) +
                (input->steeringWheelControl() ? 1.0f : 0.0f);
    }
};

class DroppingSink final : public LogSink {
public:
    std::uint64_t lines = 0;
    void write(LogLevel, std::string_view) override { ++lines; }
};

struct Level {
    std::unique_ptr<Engine> engine = std::make_unique<Engine>(EngineOptions{});
    UIManager* ui = nullptr;

    explicit Level(bool gamepad) {
        PlayerDataManager* profile = PlayerDataManager::Instance(*engine);
        profile->ChangePlayerSettings(settings::kControlScheme, gamepad ? 2 : 0);
        profile->_gamepadControlsDiscarded = true;
        engine->input().gamepad.connected = gamepad;
        engine->registerSceneBuilder("1", [](Scene& s) {
            s.CreateObject("Level").AddComponent<ui_loader>();
            s.CreateObject("Forklift").AddComponent<ReadingForklift>();
        });
        engine->LoadScene("1");
        ui = UIManager::Instance(*engine);
        engine->Step(0.02);
        ui->flow().HidePopup(nullptr);
        engine->Advance(1.5, 0.02);
    }
    Vector2 centre(const char* name) {
        return engine->findScene("Ingame_UI")->find(name)->GetComponent<Widget>()->screenCenter();
    }
};

void run(benchmark::State& state, Level& level, const std::function<void(int)>& perFrame) {
    for (int i = 0; i < 20; ++i) {  // warm up to steady state
        perFrame(i);
        level.engine->Step(0.02);
    }
    const std::uint64_t before = bench::allocationCount();
    std::uint64_t frames = 0;
    int i = 0;
    for (auto _ : state) {
        perFrame(++i);
        level.engine->Step(0.02);  // exactly one physics step per frame
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::allocationCount() - before) / static_cast<double>(frames);
}

void BM_TouchControls(benchmark::State& state) {
    Level level(false);
    const bool infoLines = state.range(0) != 0;
    auto sink = std::make_shared<DroppingSink>();
    level.engine->log().addSink(sink);
    level.engine->log().setMinimumLevel(infoLines ? LogLevel::Info : LogLevel::Warning);
    Input& input = level.engine->input();
    const Vector2 wheel = level.centre("SteeringWheel");
    input.beginTouch(1, level.centre("ForwardPedal"));
    input.beginTouch(2, level.centre("ForkLever") + Vector2{0, 120});
    input.beginTouch(3, wheel + Vector2{0, 150});
    level.engine->Step(0.02);
    run(state, level, [&](int i) {
        // Turn the wheel back and forth around its top.
        const float x = static_cast<float>((i % 40) - 20) * 5.0f;
        input.moveTouch(3, wheel + Vector2{x, 150});
    });
    state.counters["info_lines"] = static_cast<double>(sink->lines);
    // The scenario holds what it says it holds.
    state.counters["forward_held"] = level.ui->controls().GetControls("forward") ? 1 : 0;
    state.counters["fork_held"] = level.ui->controls().GetControls("up") ? 1 : 0;
}
BENCHMARK(BM_TouchControls)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_GamepadControls(benchmark::State& state) {
    Level level(true);
    level.engine->log().setMinimumLevel(LogLevel::Warning);
    GamepadState& pad = level.engine->input().gamepad;
    run(state, level, [&](int i) {
        pad.rightTrigger = (i % 2) ? 0.8f : 0.0f;
        pad.leftTrigger = (i % 2) ? 0.0f : 0.3f;
        pad.leftStick = {(i % 3) - 1.0f, 0};
        pad.rightStick = {0, (i % 5) - 2.0f};
    });
    state.counters["joystick"] = level.ui->controls().usingJoystickControls() ? 1 : 0;
}
BENCHMARK(BM_GamepadControls)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
