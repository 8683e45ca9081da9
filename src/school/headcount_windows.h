#pragma once

#include "headcount.h"

#include <QDialog>

#include <array>
#include <functional>
#include <optional>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace yb {

class RecordGrid;
class TDM1;

/// The entry window "人数登记表": boys and girls by age for one date. Edit mode saves on
/// "确定"; read-only mode only shows.
class HeadcountEntry : public QDialog {
    Q_OBJECT
public:
    /// `date` "yyyy-MM-dd"; k_new_headcount opens a new headcount dated today.
    HeadcountEntry(TDM1& dm, const QString& date, bool read_only, QWidget* parent = nullptr);

    QDateEdit* date_field() const { return m_date; }
    QLineEdit* boys_field(int age) const { return m_boys[age]; }
    QLineEdit* girls_field(int age) const { return m_girls[age]; }
    QPushButton* confirm_button() const { return m_confirm; }
    QPushButton* cancel_button() const { return m_cancel; }

    /// The saved headcount's date after a confirmed save.
    const QString& saved_date() const { return m_saved_date; }
    /// "确定": saves (edit mode) and closes; "关闭" in read-only mode just closes.
    void confirm();

private:
    Headcount counts() const;
    void update_totals();

    TDM1& m_dm;
    QString m_opened;
    bool m_read_only;
    QString m_saved_date;
    QDateEdit* m_date;
    std::array<QLineEdit*, 19> m_boys{};
    std::array<QLineEdit*, 19> m_girls{};
    QLabel* m_totals = nullptr;
    QPushButton* m_confirm;
    QPushButton* m_cancel;
};

/// Opens the entry window in edit mode; k_new_headcount means a new headcount. The date of the
/// saved headcount ("yyyy-MM-dd") when the user confirmed and it was saved.
std::optional<QString> edit_headcount(TDM1& dm, const QString& date, QWidget* parent = nullptr);
/// Opens the entry window read-only for the headcount of `date`.
void show_headcount(TDM1& dm, const QString& date, QWidget* parent = nullptr);

/// The headcount list "儿童性别年龄分布": one row per date with the counts by age and sex. In
/// manage mode headcounts are added, edited and deleted, each change recomputing (or deleting)
/// the school standard of its date; view mode only shows.
class HeadcountList : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Manage, View };
    HeadcountList(TDM1& dm, Mode mode, QWidget* parent = nullptr);

    RecordGrid* grid() const { return m_grid; }

    /// Edits a headcount (see edit_headcount); tests replace it.
    std::function<std::optional<QString>(const QString& date)> edit;

    void add();
    void modify();
    void remove();

private:
    void after_save(const QString& date, int row);
    QString current_date() const;

    TDM1& m_dm;
    RecordGrid* m_grid;
};

/// The list in manage mode (`school_boys`) or view mode (`view_shcool_boys`).
void open_headcount_list(TDM1& dm, HeadcountList::Mode mode, QWidget* parent = nullptr);

} // namespace yb
