#pragma once

#include "service_actions.h"
#include "sql.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace yb {

class ServiceClient;

/// The meal types a published menu offers, in list order; the first is the default.
const QStringList& meal_type_patterns();
/// The seasons and holidays a published menu may be meant for.
const QStringList& applicability_choices();

// ---------------------------------------------------------------- finished menus

/// The finished menus used between `from` and `to` with their reference rows.
ListQuery finished_menu_query(const QDate& from, const QDate& to);
/// The default range of that list: a year back to half a year ahead of `today`.
std::pair<QDate, QDate> finished_menu_range(const QDate& today);

/// Writes the menu file of menu `sid` to `<home>/export/<sid>.cu` (the folder is made when it
/// is missing).
struct PreparedMenu {
    bool ok = false;
    QString path;
    QString message; ///< why it failed, for the user
};
PreparedMenu prepare_menu_file(Sql& sql, int sid, const QString& home, const QString& password);

// ---------------------------------------------------------------- tags

/// The publish form's fields that the tags follow, and the words remembered between completions.
struct TagFields {
    QString name;
    QString meal_type;
    QString applicability;
    QString standard;
    QString level;
    QString tags;
    QString remembered_meal_word;     ///< the meal-type word of the last completion or field entry
    QString remembered_applicability; ///< likewise for the applicability
};

/// The meal type without its bracket parts ("三餐[早午晚]二点[早午]" gives "三餐二点").
QString meal_type_word(const QString& meal_type);

/// Completes the tags from the other fields and remembers the words (see the window): the name
/// without the applicability, "-" and "食谱"; the old meal-type and applicability words taken
/// out where they changed; the meal-type word, applicability, standard and price level added. Tags are words
/// separated by single blanks: a word is added only when the tags lack it as a whole word, a
/// remembered word is taken out only where it stands as a whole word, and no word appears twice.
void complete_tags(TagFields& f);

// ---------------------------------------------------------------- publishing

/// The publish form.
struct PaperForm {
    QString name;
    QString meal_type;
    QString level;
    QString applicability;
    QString age;
    QString engk;
    QString standard;
    QString tags;
    QString file;
};

struct PublishResult {
    bool ok = false;
    bool sent = false;  ///< a request went out
    QString message;    ///< what the window shows
    PaperUpload upload; ///< what was (or would have been) sent
};

/// The upload of `form`: checks the fields, reads the menu file with `password` (the document
/// sent as `food_paper_string`; its first foodkind and ENGK fill an empty meal type and energy;
/// an empty standard is "2013"). Nothing, with the message, when a check fails.
std::optional<PaperUpload> paper_upload(const PaperForm& form, const QString& password, QString* message);

/// Publishes the menu of `form` as a template (`upload_info_paper`).
PublishResult publish_menu(ServiceClient& client, const ServiceIdentity& id, const PaperForm& form,
                           const QString& password);

// ---------------------------------------------------------------- published templates

struct PublishedTemplate {
    QString id;
    QString cat;
    QString memo;
    QString remark;
    QString foodkind;
    QString sdate; ///< the first 10 characters
    QString age;
    QString engk;
    QString standard;
};
/// The templates of a `getlist_info` answer; nothing when the answer is no list (status not 200,
/// code not 0, or `paper_modal_list` not a JSON array).
std::optional<QList<PublishedTemplate>> published_templates(const ServiceReply& reply);

} // namespace yb
