/*
 * Supports menu publishing: fixed option lists, the query and default range for finished menus,
 * export of a menu file, tag completion from the form fields, and the building and sending of an
 * upload. paper_upload checks the form and reads the chosen file into a PaperUpload; publish_menu
 * sends it through upload_info_paper and turns the reply into a PublishResult message.
 * published_templates reads the template list of a reply. complete_tags keeps its memory inside
 * the TagFields it gets, so the caller must hand the same struct back on each completion for
 * changed words to be taken out.
 */
#include "menu_publish.h"

#include "menu_file.h"
#include "platform_dishes.h"
#include "service_client.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace yb {

namespace {

// A field of a row of the menu document, by name in any letter case.
QString row_value(const QJsonObject& row, const QString& name) {
    // The first key that matches in the object's order wins; numbers and other JSON values are
    // turned into text through QVariant, and a missing field gives an empty string.
    for (auto it = row.begin(); it != row.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value().toVariant().toString();
    return {};
}

QString first_row_value(const QJsonObject& doc, const QString& table, const QString& field) {
    const QJsonArray rows = doc.value(table).toArray();
    // Only the table's first row is read; a missing or empty table gives an empty string.
    return rows.isEmpty() ? QString() : row_value(rows.first().toObject(), field);
}

QStringList words_of(const QString& text) {
    // Splits on spaces only; SkipEmptyParts means runs of blanks and leading or trailing blanks
    // give no empty words.
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Adds every word of `text` the tags lack.
void add_words(QStringList& tags, const QString& text) {
    for (const QString& w : words_of(text))
        if (!tags.contains(w))
            tags << w;
}

} // namespace

const QStringList& meal_type_patterns() {
    static const QStringList p = {
        QStringLiteral("三餐[早午晚]二点[早午]"),
        QStringLiteral("三餐[早午晚]一点[早]"),
        QStringLiteral("三餐[早午晚]"),
        QStringLiteral("二餐[早午]二点[早午]"),
        QStringLiteral("二餐[早午]一点[早]"),
        QStringLiteral("二餐[早午]一点[午]"),
        QStringLiteral("二餐[午晚]一点[午]"),
        QStringLiteral("二餐[午晚]一点[晚]"),
        QStringLiteral("二餐[早晚]一点[早]"),
        QStringLiteral("二餐[早晚]一点[晚]"),
        QStringLiteral("二餐[早午]"),
        QStringLiteral("二餐[早晚]"),
        QStringLiteral("二餐[午晚]"),
        QStringLiteral("一点[晚]"),
        QStringLiteral("一点[午]"),
        QStringLiteral("一点[早]"),
        QStringLiteral("一餐[午]"),
        QStringLiteral("一餐[早]"),
        QStringLiteral("一餐[晚]"),
    };
    return p;
}

const QStringList& applicability_choices() {
    static const QStringList c = {QStringLiteral("春季"),  QStringLiteral("夏季"),   QStringLiteral("秋季"),
                                  QStringLiteral("冬季"),  QStringLiteral("儿童节"), QStringLiteral("端午节"),
                                  QStringLiteral("中秋节")};
    return c;
}

ListQuery finished_menu_query(const QDate& from, const QDate& to) {
    // Only finished menus (isok '是') whose DRIS matches a dris_v2 row; both date bounds are
    // inclusive.
    return {
        QStringLiteral("SELECT a.sid,a.name,a.sdate,a.DRIS,a.foodkind,b.AGE,b.ENGK,b.st_year from "
                       "food_cookbook_main a, dris_v2 b WHERE   a.sdate>=:A and a.sdate<=:B  and a.DRIS = "
                       "b.called AND a.isok='是'"),
        {{QStringLiteral("A"), from}, {QStringLiteral("B"), to}}};
}

std::pair<QDate, QDate> finished_menu_range(const QDate& today) {
    return {today.addDays(-365), today.addDays(180)};
}

PreparedMenu prepare_menu_file(Sql& sql, int sid, const QString& home, const QString& password) {
    PreparedMenu p;
    const QString folder = QDir(home).filePath(QStringLiteral("export"));
    // mkpath also succeeds when the folder already exists, so only a failure to create it stops
    // the export.
    if (!QDir().mkpath(folder)) {
        p.message = QStringLiteral("无法创建文件夹 ") + QDir::toNativeSeparators(folder);
        return p;
    }
    const MenuFileResult r = export_menu_file(
        sql, sid, QDir(folder).filePath(QString::number(sid) + QStringLiteral(".cu")), password);
    p.ok = r.ok;
    p.path = r.path;
    p.message = r.message;
    return p;
}

QString meal_type_word(const QString& meal_type) {
    QString w = meal_type;
    // Each bracket group is removed as a literal string, wherever it stands: "二餐[早晚]一点[晚]" gives
    // "二餐一点".
    for (const char* part : {"[早午晚]", "[早]", "[晚]", "[午]", "[早午]", "[早晚]", "[午晚]"})
        w.remove(QString::fromUtf8(part));
    return w;
}

// Worked case: tags "A 三餐", remembered word "三餐", meal type changed to "二餐[早午]". The word is now
// "二餐", so "三餐" is removed, "二餐" is added and remembered, and the result is "A 二餐" followed by the
// other fields' words.
void complete_tags(TagFields& f) {
    QStringList tags = words_of(f.tags);

    // 1. The name's own words: without the applicability, "-" and "食谱".
    QString rest = f.name;
    // The applicability is removed as a substring everywhere in the name before the remaining text
    // is split into words.
    if (!f.applicability.isEmpty())
        rest.remove(f.applicability);
    rest.remove(QLatin1Char('-'));
    rest.remove(QStringLiteral("食谱"));
    add_words(tags, rest);

    // 2. The words of the fields as they were before the change (a word that did not change
    // keeps its place).
    const QString meal_word = meal_type_word(f.meal_type);
    // Since tags is a word list, removeAll only drops whole words; an empty remembered value drops
    // nothing, so the first completion removes no words.
    for (const auto& [old, now] : {std::pair{f.remembered_meal_word, meal_word},
                                   std::pair{f.remembered_applicability, f.applicability}})
        if (old != now)
            for (const QString& w : words_of(old))
                tags.removeAll(w);

    // 3. and 4. The fields' words as they are now.
    add_words(tags, meal_word);
    f.remembered_meal_word = meal_word;
    add_words(tags, f.applicability);
    add_words(tags, f.standard);
    add_words(tags, f.level);
    f.remembered_applicability = f.applicability;

    // 5. Single blanks, no leading blank, no word twice (words_of and add_words see to it).
    tags.removeDuplicates();
    f.tags = tags.join(QLatin1Char(' '));
}

std::optional<PaperUpload> paper_upload(const PaperForm& form, const QString& password, QString* message) {
    // The message is written only when the caller gave a place for it.
    auto refuse = [&](const QString& text) -> std::optional<PaperUpload> {
        if (message)
            *message = text;
        return std::nullopt;
    };
    if (form.name.isEmpty())
        return refuse(QStringLiteral("请填写食谱的说明"));
    if (form.file.isEmpty())
        return refuse(QStringLiteral("请选择一个食谱文件"));
    const MenuFileText file = read_menu_file(form.file, password);
    if (!file.ok)
        return refuse(QStringLiteral("无法读取食谱文件: ") + file.message);
    QJsonParseError e;
    const QJsonDocument doc = QJsonDocument::fromJson(file.text.toUtf8(), &e);
    // The decrypted text must parse as a JSON object; an array or a parse error is refused with
    // the same message.
    if (e.error != QJsonParseError::NoError || !doc.isObject())
        return refuse(QStringLiteral("无法读取食谱文件: 文件格式错误,不是食谱文件"));

    PaperUpload u;
    u.food_name = form.name;
    u.age = form.age;
    u.food_level = form.level;
    // An empty meal type takes foodkind from the first "main" row of the file, and an empty energy
    // takes ENGK from the first "dris" row.
    u.food_kind = form.meal_type.isEmpty()
                      ? first_row_value(doc.object(), QStringLiteral("main"), QStringLiteral("foodkind"))
                      : form.meal_type;
    u.food_memo = form.tags;
    u.food_cat = form.applicability;
    u.standard = form.standard.isEmpty() ? QStringLiteral("2013") : form.standard;
    u.engk = form.engk.isEmpty()
                 ? first_row_value(doc.object(), QStringLiteral("dris"), QStringLiteral("ENGK"))
                 : form.engk;
    u.food_paper_string = file.text;
    u.file_path = form.file;
    return u;
}

PublishResult publish_menu(ServiceClient& client, const ServiceIdentity& id, const PaperForm& form,
                           const QString& password) {
    PublishResult r;
    // An unconfigured client sends nothing, so sent stays false.
    if (!client.configured()) {
        r.message = needs_service_message();
        return r;
    }
    const std::optional<PaperUpload> upload = paper_upload(form, password, &r.message);
    // A refused form has its message already set by paper_upload and leaves sent false.
    if (!upload)
        return r;
    r.upload = *upload;
    // Set before the request; it is cleared afterwards only for file and token failures.
    r.sent = true;
    const ServiceReply reply = upload_info_paper(client, id, *upload);
    if (reply.ok()) {
        r.ok = true;
        r.message = QStringLiteral("食谱上传成功");
    } else if (reply.failure == ServiceFailure::answer || reply.failure == ServiceFailure::status) {
        r.message = QStringLiteral("发布失败,可能是网络原因或者重复发布！");
    } else {
        r.sent = reply.failure != ServiceFailure::file && reply.failure != ServiceFailure::token;
        r.message = reply.error.isEmpty() ? QStringLiteral("网络错误") : reply.error;
    }
    return r;
}

std::optional<QList<PublishedTemplate>> published_templates(const ServiceReply& reply) {
    // A reply that is not ok, or whose list is not an array, gives nothing; an empty array gives
    // an empty list.
    if (!reply.ok())
        return std::nullopt;
    bool ok = false;
    const QJsonArray list = reply.array(QStringLiteral("paper_modal_list"), &ok);
    if (!ok)
        return std::nullopt;
    QList<PublishedTemplate> out;
    for (const QJsonValue& v : list) {
        const QJsonObject o = v.toObject();
        // Missing members give empty text, and numbers become text through QVariant.
        auto text = [&o](const char* name) { return o.value(QLatin1String(name)).toVariant().toString(); };
        out.append({text("id"), text("cat"), text("memo"), text("remark"), text("foodkind"),
                    text("sdate").left(10), text("age"), text("engk"), text("standard")});
    }
    return out;
}

} // namespace yb
