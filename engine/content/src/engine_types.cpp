#include "engine/engine_types.h"

#include "engine/type_registry.h"
#include "engine/ui.h"

namespace engine {

void RegisterEngineTypes(TypeRegistry& registry) {
    registry.Enum<ui::FillMethod>({{"Horizontal", ui::FillMethod::Horizontal},
                                   {"Vertical", ui::FillMethod::Vertical},
                                   {"Radial360", ui::FillMethod::Radial360}});
    registry.Component<ui::Canvas>("Canvas").Field("sortOrder", &ui::Canvas::sortOrder);
    registry.Component<ui::RectTransform>("RectTransform")
        .Field("anchor", &ui::RectTransform::anchor)
        .Field("pivot", &ui::RectTransform::pivot)
        .Field("size", &ui::RectTransform::size);
    registry.Component<ui::Image>("Image")
        .Field("sprite", &ui::Image::sprite)
        .Field("color", &ui::Image::color)
        .Field("filled", &ui::Image::filled)
        .Field("fillMethod", &ui::Image::fillMethod)
        .Property("fillAmount", &ui::Image::FillAmount, &ui::Image::SetFillAmount);
    registry.Component<ui::Text>("Text")
        .Field("text", &ui::Text::text)
        .Field("fontSize", &ui::Text::fontSize)
        .Field("color", &ui::Text::color);
    registry.Component<ui::Button>("Button").Field("interactable", &ui::Button::interactable);
}

}  // namespace engine
