/*
 * Builds and runs paged selects against a service table: a member's setup_member fixes the table,
 * page size and columns, setup_view fetches the view token once and composes the select text, and
 * load_page sends that text with an order clause and turns the JSON rows into cell texts. The
 * fixed condition and the filter reach the select text only through compose, so a fixed condition
 * set later counts only once compose runs again. Page number, sort column, total and page count
 * are kept only from a page that arrived whole, and the paging helpers read them.
 */
#include "tbl_query.h"

#include "answer_text.h"
#include "service_actions.h"
#include "service_client.h"

#include <QJsonObject>

#include <limits>

namespace yb {

namespace {

// A cell as the grid shows it: text as it is, numbers in their shortest form, null (or the
// text "null") empty.
QString cell_text(const QJsonValue& v) {
    QString text;
    if (v.isString())
        text = v.toString();
    else if (v.isDouble() || v.isBool())
        text = v.toVariant().toString();
    else if (v.isObject() || v.isArray())
        text = v.toVariant().toString();
    return text == QLatin1String("null") ? QString() : text;
}

} // namespace

tbl_query::tbl_query(std::shared_ptr<ServiceClient> client)
    : m_client(std::move(client)) {}

tbl_query::~tbl_query() = default;

void tbl_query::setup_member(const QString& table) {
    m_table = table;
}

void help_http::setup_member(const QString& table) {
    tbl_query::setup_member(table);
    set_page_size(20);
    // The key column comes first with width 0, so it is hidden yet filled, and sort column 0,
    // which setup_view restores, orders by it.
    set_columns({{0, QStringLiteral("id"), QStringLiteral("编号"), false, true},
                 {100, QStringLiteral("catalog"), QStringLiteral("分类"), true, false},
                 {500, QStringLiteral("title"), QStringLiteral("标题"), true, false},
                 {150, QStringLiteral("sdate"), QStringLiteral("发布时间"), true, false}});
}

bool tbl_query::setup_view() {
    // The flag is set before the request, so a failed fetch is not tried again on a later set-up;
    // its error is kept for load_page to show.
    if (!m_token_fetched && m_client) {
        m_token_fetched = true;
        const TableViewToken t = table_view_token(*m_client);
        if (t.ok)
            m_token = t.body;
        else
            m_token_error = t.error;
    }
    m_sort_column = 0;
    compose();
    return has_token();
}

void tbl_query::compose() {
    QString fields;
    for (const coldef& c : m_columns) {
        // Fields are taken up to the first empty one; later columns are left out of the select,
        // but load_page still looks each of them up in every row.
        if (c.field.isEmpty())
            break;
        fields += c.field + QLatin1Char(',');
    }
    // The last comma becomes a space, e.g. "id,title," gives "id,title ".
    if (fields.endsWith(QLatin1Char(',')))
        fields[fields.size() - 1] = QLatin1Char(' ');
    // "where 1=1" lets each condition be appended with " and " without checking whether another
    // came before it.
    m_select = QStringLiteral(" select ") + fields + QStringLiteral(" FROM  ") + m_table +
               QStringLiteral(" where 1=1 ");
    if (!m_fixed.isEmpty())
        m_select += QStringLiteral(" and  ") + m_fixed + QLatin1Char(' ');
    if (!m_filter.isEmpty())
        m_select += QStringLiteral(" and  ") + m_filter + QLatin1Char(' ');
}

QString escape_condition_value(const QString& value) {
    QString out;
    out.reserve(value.size() + 8);
    for (const QChar c : value) {
        // A backslash goes before each of these three characters, e.g. O'Neil becomes O\'Neil.
        if (c == QLatin1Char('\\') || c == QLatin1Char('\'') || c == QLatin1Char('"'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

void tbl_query::set_filter(int column, const QString& op, const QString& value) {
    // A column outside the list gives an empty field, which clears the filter.
    set_filter_field(column >= 0 && column < m_columns.size() ? m_columns[column].field : QString(), op,
                     value);
}

void tbl_query::set_filter_field(const QString& field, const QString& op, const QString& value) {
    if (value.isEmpty() || field.isEmpty())
        m_filter.clear();
    else
        m_filter = QLatin1Char(' ') + field + QLatin1Char(' ') + op + QStringLiteral(" '") +
                   escape_condition_value(value) + QLatin1Char('\'');
    compose();
}

void any_table_query::setup_member(const QString& table) {
    tbl_query::setup_member(table);
    set_page_size(20);
    // "*" is both the select list and the marker that load_page expands into every value of a row.
    set_columns({{100, QStringLiteral("*"), QStringLiteral("*"), false, false}});
}

QString tbl_query::page_statement(int sort_column) const {
    QString field =
        sort_column >= 0 && sort_column < m_columns.size() ? m_columns[sort_column].field : QString();
    // "1" orders by the first field of the result.
    if (field == QLatin1String("*"))
        field = QStringLiteral("1"); // every field: by the first
    return m_select + QStringLiteral(" order by ") + field + m_sort_order;
}

int page_count_for(qint64 total, int page_size) {
    // Example: a total of 41 at 20 a page gives 2 + 1 = 3 pages, and a total of 40 gives 2.
    if (page_size < 1 || total < 1)
        return 1; // an empty or unreadable total still shows its (empty) first page
    const qint64 pages = total / page_size + (total % page_size ? 1 : 0);
    // The page count is capped at the largest int, since the total is 64 bits wide.
    return int(std::min<qint64>(pages, std::numeric_limits<int>::max()));
}

TablePage tbl_query::load_page(int page, int sort_column) {
    TablePage result;
    // Left at -1, the request keeps the sort column of the last page that loaded.
    if (sort_column < 0)
        sort_column = m_sort_column;
    if (!m_client) {
        result.error = QStringLiteral("没有设置服务地址");
        return result;
    }
    if (!has_token()) {
        // The view's token could not be fetched when the window opened.
        result.error = QStringLiteral("无法连接服务器，请稍后再试。") +
                       (m_token_error.isEmpty() ? QString() : QStringLiteral("\n") + m_token_error);
        return result;
    }
    const ServiceReply reply =
        table_select(*m_client, m_token, page_statement(sort_column), page, m_page_size);
    if (!reply.ok()) {
        // With no error text, the reply's HTTP status is shown instead.
        result.error = reply.error.isEmpty()
                           ? QStringLiteral("服务器应答错误 (HTTP %1)").arg(reply.http_status)
                           : reply.error;
        return result;
    }
    bool is_array = false;
    const QJsonArray rows = json_array(reply.text, &is_array);
    if (!is_array) {
        result.error = QStringLiteral("服务器应答错误: 返回的不是数据列表");
        return result;
    }
    for (const QJsonValue& row : rows) {
        const QJsonObject o = row.toObject();
        QStringList cells;
        for (const coldef& c : m_columns) {
            if (c.field == QLatin1String("*")) {
                // A JSON object is iterated in key order, so these cells follow the sorted field
                // names, and each row's cell count depends on its own keys.
                for (auto it = o.begin(); it != o.end(); ++it)
                    cells << cell_text(it.value());
                continue;
            }
            cells << cell_text(o.value(c.field));
        }
        result.rows << cells;
    }
    bool number = false;
    const qint64 total = reply.total_record.trimmed().toLongLong(&number);
    // An unreadable or negative total counts as 1, which keeps the page count at 1 or more.
    result.total = number && total >= 0 ? total : 1;
    result.page_count = page_count_for(result.total, m_page_size);
    result.ok = true;

    // The view's state moves only here, after every failure return above has been passed.
    m_page_no = page;
    m_sort_column = sort_column;
    m_total = result.total;
    m_page_count = result.page_count;
    m_loaded = true;
    return result;
}

std::optional<int> tbl_query::previous_page() const {
    if (m_page_no > 1)
        return m_page_no - 1;
    return std::nullopt;
}

std::optional<int> tbl_query::next_page() const {
    // Before any page arrives the page count is 0, so there is no next page yet.
    if (m_page_no < m_page_count)
        return m_page_no + 1;
    return std::nullopt;
}

std::optional<int> tbl_query::last_page() const {
    if (m_page_count >= 1)
        return m_page_count;
    return std::nullopt;
}

QString tbl_query::page_label() const {
    if (!m_loaded)
        return QStringLiteral("0/0");
    return QString::number(m_page_no) + QLatin1Char('/') + QString::number(m_page_count);
}

} // namespace yb
