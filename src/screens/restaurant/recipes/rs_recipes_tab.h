#pragma once

#include "database/tables.h"
#include "services/stock/stock_recipe_records.h"
#include "ui/live_table_model.h"

#include <QList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace norvelle {

struct AppContext;
class Card;
class LiveListView;
class NumberField;
class RsConsumptionProgress;
class RsOneAtATime;
class RsRecipeFigures;
class RsRecipeLineRow;
class VerticalScroll;

// A product's recipe: pick a product, type its ingredients line by line in
// the units of each material, see the cost of a portion against the
// product's price as it is typed (always that of the latest typing, never
// an older answer arriving late), and save it as the product's current
// version; a second card lists the product's versions. While the sales made
// before a product's first recipe are being booked, their progress shows
// at the top.
//
// The tab scrolls within itself, as one pane: the builder (the product, the
// recipe's name and yield, every ingredient and the figures), then the
// versions. Nothing inside it scrolls on its own. The save and the button
// that adds an ingredient stand under the pane, in view however many
// ingredients there are.
class RsRecipesTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int kVersionStateColumn = 4;

    explicit RsRecipesTab(AppContext& context, QWidget* parent = nullptr);

    QComboBox* productBox() const { return m_product; }
    QWidget* editor() const { return m_editor; }
    QProgressBar* loadingBar() const { return m_loading; }
    QLineEdit* nameField() const { return m_name; }
    NumberField* yieldField() const { return m_yield; }
    QLabel* versionTag() const { return m_tag; }
    const QList<RsRecipeLineRow*>& lines() const { return m_lines; }
    QPushButton* addLineButton() const { return m_addLine; }
    RsRecipeFigures* figures() const { return m_figures; }
    QPushButton* saveButton() const { return m_save; }
    Card* versionsCard() const { return m_versionsCard; }
    LiveTableModel<LocalRsRecipe>* versions() const { return m_versions; }
    QWidget* consumptionBox() const { return m_consumption; }
    QProgressBar* consumptionBar() const { return m_consumptionBar; }
    // The last cost shown; none before the first computation.
    const std::optional<RsRecipeCost>& cost() const { return m_cost; }

private:
    void showProducts(const std::vector<LocalProduct>& products);
    void choose(const QString& productId);
    QCoro::Task<void> load(QString productId, int ticket);
    RsRecipeLineRow* addLine();
    void removeLine(RsRecipeLineRow* line);
    void clearLines();
    std::vector<RsRecipeLineInput> inputs() const;
    double price() const;
    void recalc();
    QCoro::Task<void> computeCost(int ticket, std::vector<RsRecipeLineInput> lines, double yield);
    void showCost();
    QCoro::Task<void> save();
    void showTag();
    void watchConsumption();
    void showConsumption();

    AppContext& m_context;
    std::optional<QString> m_productId;
    std::vector<LocalProduct> m_products;
    std::vector<LocalRsMaterial> m_materials;
    std::optional<qint64> m_version; // of the recipe loaded or saved
    std::optional<RsRecipeCost> m_cost;
    bool m_costRefused = false; // the latest lines typed cannot be costed
    int m_loadTicket = 0;
    int m_costTicket = 0;
    std::shared_ptr<RsConsumptionProgress> m_progress;
    QComboBox* m_product;
    QWidget* m_recipeHead; // the recipe's name, yield and version
    QWidget* m_editor;
    QProgressBar* m_loading;
    QLineEdit* m_name;
    NumberField* m_yield;
    QLabel* m_tag;
    QVBoxLayout* m_linesLayout;
    QList<RsRecipeLineRow*> m_lines;
    QPushButton* m_addLine;
    RsRecipeFigures* m_figures;
    QWidget* m_foot; // the save and the button that adds an ingredient
    QPushButton* m_save;
    LiveTableModel<LocalRsRecipe>* m_versions;
    LiveListView* m_versionsList;
    Card* m_versionsCard;
    VerticalScroll* m_page = nullptr;
    QWidget* m_consumption;
    QLabel* m_consumptionText;
    QProgressBar* m_consumptionBar;
    RsOneAtATime* m_saving;
};

} // namespace norvelle
