#pragma once

#include "school_settings.h"
#include "sql.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace yb {

class IniFile;

// ---------------------------------------------------------------- columns

/// A column of the children tables as the spreadsheet lays it out: field, caption, its limit in
/// GBK bytes and whether it holds a date.
struct ChildColumn {
    QString field;
    QString caption;
    int max_bytes = 0;
    bool date = false;
};
/// The nineteen columns of the children spreadsheet in their order (学号 … 备注).
const std::array<ChildColumn, 19>& child_sheet_columns();

/// Kinds of birth and of feeding offered by the editor, each list starting with an empty entry.
const QStringList& birth_kinds();
const QStringList& feed_kinds();

/// A date typed as text: yyyy-MM-dd, yyyy-M-d or yyyy/M/d. Nothing when it is no valid date.
std::optional<QDate> parse_child_date(const QString& text);

// ---------------------------------------------------------------- lists

/// The fields the registry and the leavers list search in, in the order of their choice.
enum class ChildSearch { number, name, class_name, parents, phone, address };
/// Their captions: 学号, 姓名, 所在班级, 父母姓名, 联系电话, 家庭地址.
const QStringList& child_search_captions();
/// The field the search choice starts on (所在班级).
inline constexpr ChildSearch k_default_child_search = ChildSearch::class_name;

/// The registry as it opens: the children shown in it, in the order they were entered.
ListQuery registry_query();
/// The registry searched: every child, narrowed by `text` (bound) in the chosen field when it is
/// not empty.
ListQuery registry_search_query(ChildSearch field, const QString& text);
/// The children who left in `year` (a leave-date range, so its index serves), narrowed like the
/// registry.
ListQuery leavers_query(int year, ChildSearch field, const QString& text);
/// The child picker: children whose number and name contain the texts, of one class when
/// `class_name` is not empty.
ListQuery child_picker_query(const QString& class_name, const QString& number, const QString& name);

// ---------------------------------------------------------------- the editor

/// A row of child_baseinfo as the editor edits it.
struct ChildRow {
    int id = 0; ///< 0: a child not yet saved
    QString bh;
    QString cname;
    QString sex;
    QString class_name;
    QDate birth;
    QString birthweight;
    QString gest;
    QString birthkind;
    QString feed;
    QDate entdate;
    QDate leavedate;
    QString mname;
    QString fname;
    QString mtel;
    QString ftel;
    QString homeaddr;
    QString remark;
};

std::optional<ChildRow> load_child(Sql& sql, int id);

/// The class names of the editor's choice, entry classes first.
QStringList entry_class_names(Sql& sql);

/// The editor's date checks in their order: an empty birth date "生日必须输入", an unreadable
/// one or one after `today` "生日错误", an unreadable entry date "入园日期错误", a leave date
/// that is given but no date "填写出园日期错误". Empty when they pass.
QString check_child_dates(const QString& birth, const QString& entry, const QString& leave,
                          const QDate& today);

/// Inserts (id 0; the new id is stored in `row`) or updates the child, always as shown in the
/// registry (vaild 1). A failure gives "请避免编号重复  详细信息:[" + the server's text + "]" and
/// leaves `row` as it was, so that saving again saves the same child.
SaveResult write_child(Sql& sql, ChildRow& row);

/// The entry date a new child starts with: config.ini [child] indate. A missing key is written
/// as `today` first; an unreadable one gives `today`.
QDate child_entry_date(const IniFile& ini, const QDate& today);
/// Remembers `entdate` as the next new child's entry date when it differs from the stored one.
bool remember_entry_date(const IniFile& ini, const QDate& entdate);

// ---------------------------------------------------------------- deleting and leaving

/// The question asked before deleting the children named (in the order listed).
QString delete_children_question(const QStringList& names);
/// Deletes the children in one transaction; nothing is deleted on error.
[[nodiscard]] bool delete_children(Sql& sql, const QList<int>& ids);

/// The question asked before a transfer.
QString transfer_question(const QString& name);
/// Moves the child to the leavers with `today` and "转退园": the copy and the delete in one
/// transaction. False (nothing changed) on error or when the child is gone.
[[nodiscard]] bool transfer_child(Sql& sql, int id, const QDate& today);

/// The column list the leavers table shares with the registry (without leavedate and reason).
QString leaver_copy_columns();

} // namespace yb
