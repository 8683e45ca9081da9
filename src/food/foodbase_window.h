#pragma once

#include <QWidget>

namespace yb {

class FoodBrowser;
class TDM1;

/// The food composition table "食物材料国家标准库": the food tree, the read-only list of foods
/// and the search. Not modal. Closing it classifies the foods not yet classified.
class Tfoodbase : public QWidget {
    Q_OBJECT
public:
    explicit Tfoodbase(TDM1& dm, QWidget* parent = nullptr);

    FoodBrowser* browser() const { return m_browser; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    TDM1& m_dm;
    FoodBrowser* m_browser;
};

} // namespace yb
