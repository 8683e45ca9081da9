#pragma once

#include "service_actions.h"

#include <QString>

#include <array>

namespace yb {

class ServiceClient;
class Sql;
class TDM1;

/// What a save of the school's windows tells the user: `message` is shown in either case.
struct SaveResult {
    bool ok = false;
    QString message;
};

/// The two school kinds; the kind selects the ages of the headcount.
inline const QString k_kindergarten = QStringLiteral("幼儿园【学龄前】");
inline const QString k_primary_school = QStringLiteral("中小学【学龄】");

// ---------------------------------------------------------------- basic data

/// The school's description as the settings window edits it.
struct SchoolBasicData {
    QString school_name;
    QString city;
    QString area;
    QString street;
    QString school_addr;
    QString doctor;
    QString doctor_mob;
    QString man;
    QString man_tel;
    QString man_mob;
    QString school_kind;
};

/// One checked field of the basic data: its caption and its limit in GBK bytes.
struct BasicDataCheck {
    QString caption;
    int max_length;
};
/// The basic data's field checks, in the order they run (none may be empty).
const std::array<BasicDataCheck, 9>& basic_data_checks();
/// The same checks on the values (the command line's; the window checks its fields): the first
/// failing message, or an empty text. The name and doctor are checked only when the school sets
/// them itself (no service configured).
QString basic_data_refusal(const SchoolBasicData& d, bool name_and_doctor_editable);

/// Sends the basic data to the web service (`school_baseinfo_update`). Safe on any thread; the
/// identity is taken from the session on the session's thread beforehand. The reply's message
/// says why a refusal or a network failure stops the save.
ServiceReply send_basic_data(ServiceClient& client, ServiceIdentity id, const SchoolBasicData& data);

/// Writes the basic data in one transaction (making the settings row when it is missing) and
/// refreshes the session. `sent`: the service accepted them — the account type becomes "企业" and
/// the school name and doctor stay as the service knows them. Not sent (no service configured):
/// the school's own name and doctor are written too, and the row is marked for a later upload
/// (up_load_flag 1). The message is "学校基本信息已经保存!" or "保存失败: " + the database's text.
SaveResult write_basic_data(TDM1& dm, const SchoolBasicData& data, bool sent);

/// The whole save: with a configured service, send and write only what it accepted (nothing when
/// it cannot be reached — "网络错误: " + error — or refuses — "编号: … 名称:  … 变更失败!!!");
/// without one, write locally.
SaveResult save_basic_data(TDM1& dm, ServiceClient& client, const SchoolBasicData& data);

// ---------------------------------------------------------------- meal pattern

/// The six meals in the order the settings window lists them.
enum MealSlot { slot_m1, slot_m0, slot_n1, slot_n0, slot_d1, slot_d0 };

struct MealSlotInfo {
    QString code;    ///< flag column, e.g. "m1"
    QString rate;    ///< rate column, e.g. "m1rate"
    QString caption; ///< check box, e.g. "早餐及能量比例"
};
const std::array<MealSlotInfo, 6>& meal_slots();

/// The meal pattern as the settings window edits it.
struct MealPattern {
    std::array<bool, 6> served{};   ///< by MealSlot
    std::array<QString, 6> rates{}; ///< share of the day's energy in percent, as entered
    QString engstand;
    int default_dris = 0;
};

/// The short name of a meal pattern, e.g. 三餐[早午晚]二点[早午]; a part whose count is 0 is
/// left out, so no meal at all gives an empty text.
QString build_foodkind(const std::array<bool, 6>& served);

/// Whether the rates of the served meals (unserved ones count 0, unreadable texts 0) add up to
/// exactly 100, in exact decimal arithmetic.
bool meal_rates_total_100(const MealPattern& p);

struct MealSaveResult {
    bool ok = false;
    QString message;
    MealPattern saved; ///< the pattern with the rates of unserved meals set to "0"
    QString foodkind;  ///< the new short name (when saved)
};

/// Saves the meal pattern: unserved meals' rates become "0"; unless the rates total exactly 100
/// it stops with "所有勾选项 比率合计应为 100 ". Writes engstand, rates, flags, the default edition
/// and the new foodkind, then refreshes the session ("食谱营养比例设置已经保存!").
MealSaveResult save_meal_pattern(TDM1& dm, const MealPattern& pattern);

// ---------------------------------------------------------------- the settings row

/// The row of school_config as the settings window shows it.
struct SchoolSettings {
    bool found = false;
    SchoolBasicData basic;
    MealPattern meals;
    QString foodkind;
};
SchoolSettings load_school_settings(Sql& sql);

} // namespace yb
