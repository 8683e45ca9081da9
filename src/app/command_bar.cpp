/*
 * Draws an outlook-style command bar. CommandBar stacks one header BarButton per page and shows
 * only the open page's scrolling body of command BarButtons beneath its header. Each command
 * button mirrors a QAction through bind and triggers it on click, so the bar itself holds no
 * command logic. A BarLook supplies normal, hot and pressed styles, which paint_style draws as a
 * rounded gradient with an optional frame. Opening a page rebuilds the layout, and until one is
 * opened the first page is shown.
 */
#include "command_bar.h"

#include "commands.h"

#include <QAction>
#include <QEnterEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace yb {

namespace {

// Headers use a dark blue-grey vertical gradient with a "›" glyph; hover lightens it, while
// pressing darkens it, reverses the gradient's light-to-dark direction and greys the text.
BarLook header_look() {
    BarLook l;
    l.normal = {
        QColor(0x3A, 0x55, 0x6E), QColor(0x2B, 0x42, 0x57), false, QColor(0x22, 0x35, 0x46), Qt::white,
        QStringLiteral("›")};
    l.hot = {QColor(0x4A, 0x6C, 0x8A), QColor(0x36, 0x53, 0x6D), false, QColor(0x22, 0x35, 0x46), Qt::white,
             QStringLiteral("›")};
    l.pressed = {QColor(0x25, 0x3A, 0x4D), QColor(0x30, 0x4A, 0x61), false,
                 QColor(0x1A, 0x2A, 0x38), QColor(0xDD, 0xE8, 0xF2), QStringLiteral("›")};
    return l;
}

// Command buttons are plain white at rest; hover and press tint them with the page accent at alpha
// 28 over 12 and 60 over 28, and only those two states get a frame, since normal's frame is an
// invalid QColor.
BarLook command_look(const QColor& accent) {
    BarLook l;
    l.normal = {Qt::white, Qt::white, false, QColor(), QColor(0x2B, 0x2B, 0x2B), {}};
    QColor light = accent;
    light.setAlpha(28);
    QColor lighter = accent;
    lighter.setAlpha(12);
    l.hot = {light, lighter, false, accent.lighter(130), QColor(0x1A, 0x1A, 0x1A), {}};
    QColor dark = accent;
    dark.setAlpha(60);
    l.pressed = {dark, light, false, accent, QColor(0x10, 0x10, 0x10), {}};
    return l;
}

void paint_style(QPainter& p, const QRectF& r, const BarStyle& s, qreal radius) {
    // The gradient runs from top-left to top-right when horizontal, otherwise from top-left to
    // bottom-left.
    QLinearGradient g(r.topLeft(), s.horizontal ? r.topRight() : r.bottomLeft());
    g.setColorAt(0, s.top);
    // An invalid bottom colour falls back to top, giving a solid fill.
    g.setColorAt(1, s.bottom.isValid() ? s.bottom : s.top);
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, g);
    if (s.frame.isValid()) {
        p.setPen(QPen(s.frame, 1));
        p.drawPath(path);
    }
}

} // namespace

BarButton::BarButton(Kind kind, BarLook look, QWidget* parent)
    : QAbstractButton(parent)
    , m_kind(kind)
    , m_look(std::move(look)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The button takes the action's object name, so it can be found by that name.
void BarButton::bind(QAction* action) {
    setObjectName(action->objectName());
    auto sync = [this, action] {
        // The caption with its accelerator: "(B)" shows with B underlined, and Alt+B presses the
        // button while its page is open (the button grabs the mnemonic itself).
        setText(action->text());
        setIcon(action->icon());
        setVisible(action->isVisible());
        setEnabled(action->isEnabled());
        // The tooltip shows only the shortcut in platform text, and is empty when the action has
        // none.
        setToolTip(action->shortcut().isEmpty() ? QString()
                                                : action->shortcut().toString(QKeySequence::NativeText));
    };
    // Copies the action's state once now and again on each QAction::changed, so hiding or
    // disabling the action hides or disables the button.
    sync();
    connect(action, &QAction::changed, this, sync);
    connect(this, &QAbstractButton::clicked, action, &QAction::trigger);
}

QSize BarButton::sizeHint() const {
    const QFontMetrics fm(font());
    // A header is at least 34 px high, or the font height plus 16 when that is larger; a command
    // button leaves 48 px for the icon plus a text line and 26 px of padding. With a font height
    // of 20 this gives 36 and 94.
    if (m_kind == Kind::Header)
        return {180, qMax(34, fm.height() + 16)};
    return {160, 48 + fm.height() + 26};
}

void BarButton::enterEvent(QEnterEvent* e) {
    m_hot = true;
    update();
    QAbstractButton::enterEvent(e);
}

void BarButton::leaveEvent(QEvent* e) {
    m_hot = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void BarButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Pressed wins over hot, and a disabled button keeps the normal style even under the mouse.
    const BarStyle& s = isDown() ? m_look.pressed : (m_hot && isEnabled()) ? m_look.hot : m_look.normal;
    if (m_kind == Kind::Header) {
        // A square face (radius 0), one pixel short at the bottom.
        paint_style(p, QRectF(rect()).adjusted(0, 0, 0, -1), s, 0);
        QFont f = font();
        f.setBold(true);
        p.setFont(f);
        p.setPen(s.text);
        // The text gets 14 px on the left and 24 px on the right, which keeps it clear of the
        // glyph drawn 12 px from the right edge.
        p.drawText(rect().adjusted(14, 0, -24, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic,
                   text());
        if (!s.glyph.isEmpty())
            p.drawText(rect().adjusted(0, 0, -12, 0), Qt::AlignRight | Qt::AlignVCenter, s.glyph);
        return;
    }
    // The command face is inset 8 px at the sides and 3 px at top and bottom, with corners of
    // radius 8.
    const QRectF r = QRectF(rect()).adjusted(8, 3, -8, -3);
    paint_style(p, r, s, 8);
    const int icon_size = 48;
    // A 48-px icon is centred horizontally 6 px below the face's top; the caption fills the height
    // left from 4 px below the icon.
    const QRect icon_rect(int(r.center().x()) - icon_size / 2, int(r.top()) + 6, icon_size, icon_size);
    icon().paint(&p, icon_rect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    // Disabled text is grey whatever the style says.
    p.setPen(isEnabled() ? s.text : QColor(0x99, 0x99, 0x99));
    p.drawText(QRectF(r.left(), icon_rect.bottom() + 4, r.width(), r.bottom() - icon_rect.bottom() - 4),
               Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic, text());
}

CommandBar::CommandBar(QWidget* parent)
    : QWidget(parent) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // Fixed at 188 px, 8 more than a header's hinted width of 180.
    setFixedWidth(188);
}

void CommandBar::add_page(const QString& caption, const QColor& accent, const QList<QAction*>& actions) {
    auto* header = new BarButton(BarButton::Kind::Header, header_look(), this);
    header->setText(caption); // Alt + its letter opens the page
    header->setObjectName(QStringLiteral("page_") + plain_caption(caption));
    // A page with more buttons than fit scrolls rather than stretching the window.
    auto* body = new QScrollArea(this);
    body->setObjectName(QStringLiteral("page_body"));
    body->setFrameShape(QFrame::NoFrame);
    body->setWidgetResizable(true);
    body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget(body);
    inner->setObjectName(QStringLiteral("page_buttons"));
    inner->setAutoFillBackground(true);
    QPalette pal = inner->palette();
    pal.setColor(QPalette::Window, Qt::white);
    inner->setPalette(pal);
    body->setWidget(inner);
    auto* v = new QVBoxLayout(inner);
    v->setContentsMargins(4, 10, 4, 10);
    v->setSpacing(2);
    for (QAction* a : actions) {
        auto* b = new BarButton(BarButton::Kind::Command, command_look(accent), inner);
        b->bind(a);
        v->addWidget(b);
    }
    // The stretch keeps the buttons at the top of a page taller than its buttons.
    v->addStretch(1);
    // The index is taken before push_back, so it equals the page's position in m_pages.
    const int index = int(m_pages.size());
    m_pages.push_back({header, body});
    connect(header, &QAbstractButton::clicked, this, [this, index] { open_page(index); });
    relayout();
}

QList<BarButton*> CommandBar::buttons_of(int page) const {
    if (page < 0 || page >= page_count())
        return {};
    return m_pages[page].body->findChildren<BarButton*>();
}

void CommandBar::open_page(int index) {
    // An out-of-range index or the page already open does nothing, so page_opened fires only on a
    // real change.
    if (index < 0 || index >= page_count() || index == m_open)
        return;
    m_open = index;
    relayout();
    emit page_opened(index);
}

void CommandBar::relayout() {
    // takeAt removes the layout items without deleting the widgets, which are re-added below in
    // page order.
    while (m_layout->count() > 0)
        m_layout->takeAt(0);
    // While m_open is -1 page 0 is shown, yet open_page_index still reports -1, and open_page(0)
    // then still emits page_opened.
    const int open = m_open < 0 ? 0 : m_open;
    for (int i = 0; i < page_count(); ++i) {
        m_layout->addWidget(m_pages[i].header);
        if (i == open) {
            // Stretch factor 1 gives the open body all the height the headers leave.
            m_layout->addWidget(m_pages[i].body, 1);
            m_pages[i].body->show();
        } else {
            m_pages[i].body->hide();
        }
    }
}

void CommandBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white); // the open page is white
    p.setPen(QColor(0xC8, 0xD0, 0xD8));
    // A one-pixel line down the right edge separates the bar from the window's content.
    p.drawLine(rect().topRight(), rect().bottomRight());
}

} // namespace yb
