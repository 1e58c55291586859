// Cost of showing a list again: every item is reused, none is made.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/engine_types.h"
#include "engine/resources.h"
#include "engine/type_registry.h"
#include "gui/list_item_view.h"

namespace {

// Times showing the same records again on a list whose items already exist. The setup registers
// the item type under the name its JSON template uses, gives the list a parent and that template,
// and displays the records once before timing. The loop then passes the same unchanged vector on
// each pass, so building the world and the first display stay out of the measurement.
class LabelItem : public WLExtension::ItemView<std::string> {
public:
    std::string label;
    void SetData(const std::string& data, int /*index*/) override { label = data; }
};

class LabelList : public WLExtension::ListItemView<LabelItem, std::string> {};

struct Registry {
    engine::TypeRegistry types;
    Registry() {
        engine::RegisterEngineTypes(types);
        // The name must match the "type" in the JSON template below, which refers to the component
        // by this string.
        types.Component<LabelItem>("LabelItem");
    }
};

// Displays N records on a list that already made its N items, as a shop screen refreshes.
void BM_ListRedisplay(benchmark::State& state) {
    Registry registry;
    engine::Resources resources(".", registry.types);
    engine::Engine engine;
    engine.Provide<engine::Resources>(&resources);
    auto* list = engine.CreateObject("List").AddComponent<LabelList>();
    engine::GameObject& content = engine.CreateObject("Content");
    list->itemParent = &content.GetTransform();
    list->itemTemplate = engine::TemplateRef<LabelItem>(std::make_shared<engine::Template>(
        "bench/LabelItem",
        nlohmann::json::parse(R"({"name": "Item", "components": [{"type": "LabelItem"}]})")));

    std::vector<std::string> records;
    for (int i = 0; i < state.range(0); ++i) records.push_back("Skin " + std::to_string(i));
    // This untimed call creates the items; without it the first timed pass would pay for them.
    list->Display(records);
    for (auto _ : state) {
        list->Display(records);
        benchmark::DoNotOptimize(list->usingItems.data());
    }
    // Read after the loop, to be compared with the record count: more children than records would
    // mean items were made again.
    state.counters["items"] = static_cast<double>(content.GetTransform().ChildCount());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListRedisplay)->Arg(10)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
