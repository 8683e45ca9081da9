#pragma once

#include "menu_services.h"
#include "placement.h"

#include <QDialog>

class QLineEdit;
class QTableWidget;

namespace yb {

class TDM1;

/// The placement dialog "食物及原材料构成": the dish placed on a meal of a weekday with its own
/// ingredients and net weights.
class TForm2 : public QDialog {
    Q_OBJECT
public:
    /// A new placement (`current_bh` -1) or the change of placement `current_bh` named `name`.
    TForm2(TDM1& dm, const MenuServices& services, const PlacementTarget& target, int current_bh,
           const QString& name, QWidget* parent = nullptr);

    PlacementDraft draft() const;

    QLineEdit* name_field() const { return m_name; }
    QTableWidget* ingredient_table() const { return m_table; }

    void pick_from_library();
    void add_ingredient();
    void delete_ingredient();
    void change_weight();
    void confirm();

private:
    void set_ingredients(const QList<Ingredient>& list);
    void append(const Ingredient& i);
    QList<Ingredient> ingredients() const;

    TDM1& m_dm;
    MenuServices m_services;
    PlacementTarget m_target;
    PlacementDraft m_draft;
    QString m_loaded_name;
    QLineEdit* m_name;
    QTableWidget* m_table;
};

} // namespace yb
