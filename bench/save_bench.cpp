// Cost of writing and of reading a full profile's save, each set beside one SHA-256 of the same
// signed text (the part neither can avoid). Counters: op_ns and hash_ns per operation, x_hash their
// ratio (target: at most 3), allocs per operation.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "alloc_counter.h"
#include "profile/save/SaveHash.h"
#include "profile/save/SaveRecord.h"

using namespace trovanix;

namespace {

// Built on the first call and shared by reference afterwards, so signing and validation use the
// same secret; with two different ones a record could not be expected to come back as Valid.
const SaveSecret& secret() {
    static const SaveSecret s("|bench-secret-01234567");
    return s;
}

// A late-game profile: most levels played, several challenges done, many items owned.
ProfileData fullProfile() {
    ProfileData p;
    for (std::size_t i = 0; i < kLevelTableLength; ++i) {
        const auto n = static_cast<std::int32_t>(i);
        // Indexes 0 to 199 cycle through 1 to 4 (index 5 gives 1 + 5 % 4 = 2); from 200 on the
        // entry is 0, a level not played.
        p.levelsSaveDataTable[i] = i < 200 ? 1 + n % 4 : 0;
        p.levelsLootPalletSaveDataTable[i] = n % 3 == 0 ? 1 : 0;
        // The shifts and factors keep the four tables from being copies of each other: index 1
        // gives 1, 2, 3 and 3.
        p.challenges_1_SaveDataTable[i] = n % 4;
        p.challenges_2_SaveDataTable[i] = (n + 1) % 4;
        p.challenges_3_SaveDataTable[i] = (n * 7) % 4;
        p.challenges_4_SaveDataTable[i] = (n * 3) % 5;
        p.playerUnlockDataTable[i] = n % 3;
    }
    p.playerCurrentCustomizationDataTable = {4, 17, 3, 21, 36, 48, 102, 0, 0, 0, 0, 0, 0, 0, 0};
    // Spreads the settings over 0 to 100: index 3 gives 111 % 101 = 10.
    for (std::size_t i = 0; i < kSettingsTableLength; ++i) p.playerSettingsDataTable[i] = static_cast<std::int32_t>((i * 37) % 101);
    for (std::size_t i = 0; i < 12; ++i) p.achievementsSaveDataTable[i] = 1;
    p.playerExperience = 1'234'567;
    p.playerCash = 98'765;
    p.playerLetters = 4'321;
    p._totalPalletsDelivered = 56'789;
    p._collectBoxTime = "12/24/2024 6:45:12 PM";
    p._currentSaveUtcTicks = 638705619120000000;
    return p;
}

// Only the difference of two readings means anything. The clock is steady, so a change of the
// system time cannot bend a measurement.
double nowNs() {
    return static_cast<double>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

// Time per SHA-256 of `text`, measured over at least as many runs as the operation had.
double hashNs(const std::string& text, benchmark::IterationCount iterations) {
    // The library may call a benchmark with very few iterations; the floor of 1000 keeps the
    // average from resting on a handful of hashes, while 5000 iterations get 5000 runs.
    const benchmark::IterationCount runs = iterations < 1000 ? 1000 : iterations;
    const double start = nowNs();
    for (benchmark::IterationCount i = 0; i < runs; ++i) benchmark::DoNotOptimize(ComputeHash(text));
    return (nowNs() - start) / static_cast<double>(runs);
}

// Call it after the timed loop, since the allocation total is divided by the iterations done. The
// division is in floating point: 7 allocations over 2 iterations show as 3.5.
void report(benchmark::State& state, double opNs, double perHashNs, std::uint64_t allocs) {
    state.counters["op_ns"] = opNs;
    state.counters["hash_ns"] = perHashNs;
    state.counters["x_hash"] = opNs / perHashNs;
    state.counters["allocs"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
}

void BM_BuildSerializeSign(benchmark::State& state) {
    ProfileData p = fullProfile();
    // Read once the profile exists, so that filling it counts neither as time nor as allocations.
    const std::uint64_t allocsBefore = bench::allocationCount();
    const double start = nowNs();
    for (auto _ : state) {
        SaveBytes bytes = ExportCurrentSaveBytes(p, secret());
        benchmark::DoNotOptimize(bytes.data());
    }
    const double opNs = (nowNs() - start) / static_cast<double>(state.iterations());
    const std::uint64_t allocs = bench::allocationCount() - allocsBefore;
    // Made only after both readings are taken, because building this text would otherwise add to
    // the operation's own figures.
    const std::string signedText = SaveSignatureTextV1(BuildSaveData(p, secret()), secret());
    report(state, opNs, hashNs(signedText, state.iterations()), allocs);
    state.counters["bytes"] = static_cast<double>(ExportCurrentSaveBytes(p, secret()).size());
}
BENCHMARK(BM_BuildSerializeSign);

void BM_DeserializeValidate(benchmark::State& state) {
    ProfileData p = fullProfile();
    const SaveBytes bytes = ExportCurrentSaveBytes(p, secret());
    const std::uint64_t allocsBefore = bench::allocationCount();
    const double start = nowNs();
    for (auto _ : state) {
        // Each pass parses a new record, so validation, which may repair what it is given, never
        // starts from an earlier pass's result.
        SaveData record = DeserializeSaveDataFromBytes(bytes);
        std::string reason;
        const SaveValidationStatus status = ValidateAndRepairLoadedSaveData(record, reason, secret());
        benchmark::DoNotOptimize(status);
        // Any other status marks the run as failed, so the cost of a repaired or rejected record
        // is not reported as that of a normal load.
        if (status != SaveValidationStatus::Valid) state.SkipWithError("the record did not validate");
    }
    const double opNs = (nowNs() - start) / static_cast<double>(state.iterations());
    const std::uint64_t allocs = bench::allocationCount() - allocsBefore;
    const std::string signedText = SaveSignatureTextV1(DeserializeSaveDataFromBytes(bytes), secret());
    report(state, opNs, hashNs(signedText, state.iterations()), allocs);
}
BENCHMARK(BM_DeserializeValidate);

// The hash alone under the library's own timing, with the text built before the loop; a
// cross-check for the hash_ns that the other two measure by hand.
void BM_Sha256OfSignedText(benchmark::State& state) {
    ProfileData p = fullProfile();
    const std::string signedText = SaveSignatureTextV1(BuildSaveData(p, secret()), secret());
    for (auto _ : state) benchmark::DoNotOptimize(ComputeHash(signedText));
    state.counters["text_bytes"] = static_cast<double>(signedText.size());
}
BENCHMARK(BM_Sha256OfSignedText);

}  // namespace

BENCHMARK_MAIN();
