#include <benchmark/benchmark.h>
#include <string>
#include <vector>

#include "pinyin/PinyinTables.h"
#include "pinyin/PronunciationDictionary.h"

namespace {

// One look-up per iteration, cycling through every position of the hanzi rows (assigned or not),
// so the reported time is the time of one allReadings call.
void allReadingsOverAllPositions(benchmark::State& state)
{
    std::vector<app::GbkText> texts;
    for (unsigned lead = pinyin::kFirstLeadByte; lead <= pinyin::kLastLeadByte; ++lead) {
        for (unsigned trail = pinyin::kFirstTrailByte; trail <= pinyin::kLastTrailByte; ++trail) {
            texts.push_back(app::GbkText::fromBytes({static_cast<char>(lead), static_cast<char>(trail)}));
        }
    }
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pinyin::allReadings(texts[next]));
        if (++next == texts.size()) {
            next = 0;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(std::to_string(texts.size()) + " positions, one look-up per iteration");
}

} // namespace

BENCHMARK(allReadingsOverAllPositions);

BENCHMARK_MAIN();
