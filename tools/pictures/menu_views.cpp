// The main menu as the editor fills it for the live processor, drawn item by
// item through the look and feel at the size the framework would give it.

#include "tools/pictures/pictures.h"

#include "ui/editor/MainMenu.h"

namespace pictures {

namespace {

// Fills a menu once at construction, from the processor's state and default preferences, then lays
// it out afresh on every paint. Painting takes two passes: the first measures the items, because
// the background needs the widest width and the summed height before a row can be drawn over it;
// the second draws the rows downwards.
class MainMenuSample : public juce::Component {
public:
    explicit MainMenuSample(Context& context) : lookAndFeel(context.lookAndFeel) {
        ui::fillMainMenu(menu, ui::mainMenuState(context.processor, ui::Prefs()));
    }

    void paint(juce::Graphics& g) override {
        struct Row {
            juce::PopupMenu::Item item;
            int height = 0;
        };
        std::vector<Row> rows;
        int width = 0, height = 0;
        // The iterator stays on the top level, so the contents of submenus add no rows.
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
            const auto& item = it.getItem();
            int w = 0, h = 0;
            lookAndFeel.getIdealPopupMenuItemSize(item.text, item.isSeparator, 0, w, h);
            width = std::max(width, w);
            height += h;
            rows.push_back({item, h});
        }
        const int border = lookAndFeel.getPopupMenuBorderSize();
        // The border counts on both sides: rows 20 and 8 high with a border of 4 make an area 36
        // high, with rows at y 16 and 36.
        const juce::Rectangle<int> area(menuOrigin, menuOrigin, width + 2 * border, height + 2 * border);
        {
            // The background is drawn from (0, 0), so the origin moves for this call only; the
            // rows below use the component's own coordinates.
            juce::Graphics::ScopedSaveState saved(g);
            g.setOrigin(area.getPosition());
            lookAndFeel.drawPopupMenuBackground(g, area.getWidth(), area.getHeight());
        }
        int y = area.getY() + border;
        for (const auto& row : rows) {
            const auto& item = row.item;
            // The dossier item under the mouse.
            const bool highlighted = item.itemID == ui::menuDossier;
            lookAndFeel.drawPopupMenuItem(g, {area.getX() + border, y, width, row.height}, item.isSeparator,
                                          item.isEnabled, highlighted, item.isTicked, false, item.text, {}, nullptr,
                                          nullptr);
            y += row.height;
        }
    }

private:
    static constexpr int menuOrigin = 12;
    juce::LookAndFeel& lookAndFeel;
    juce::PopupMenu menu;
};

}  // namespace

std::unique_ptr<juce::Component> makeMainMenu(Context& context) {
    return std::make_unique<MainMenuSample>(context);
}

}  // namespace pictures
