#pragma once

#include <QDialog>
#include <QList>

#include <optional>

class QCheckBox;

namespace yb {

class TDM1;

/// The keyword chooser "餐品分类": the dish keywords as 48 check boxes in three columns, those of
/// the incoming text ticked. A right click adds or deletes a keyword of the list.
class TEATCAT : public QDialog {
    Q_OBJECT
public:
    static constexpr int k_boxes = 48;

    TEATCAT(TDM1& dm, const QString& text, QWidget* parent = nullptr);

    /// The ticked keywords joined with "," after "确定&Y"; nothing when cancelled.
    std::optional<QString> result() const { return m_result; }

    const QList<QCheckBox*>& boxes() const { return m_boxes; }
    /// Asks for a new keyword and stores it.
    void add_keyword();
    /// Asks and removes the keyword of box `index` from the list.
    void delete_keyword(int index);
    void confirm();

private:
    void show_keywords();
    void context_menu(int index, const QPoint& global);

    TDM1& m_dm;
    QString m_text;
    QList<QCheckBox*> m_boxes;
    std::optional<QString> m_result;
};

} // namespace yb
