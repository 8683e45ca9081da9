// Draws the main window's background picture (templates/images/2880.jpg):
//   make_background OUTPUT.jpg [PREVIEW.png]
// A calm gradient with soft light circles and a few leaves; no photograph, no borrowed art.
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

namespace {

// Draws one leaf with its base at `base` and its tip `length` away along `angle` degrees. The
// outline is two mirrored cubic curves that meet at base and tip, so the widest part lies about a
// third of the length out, on both sides of the axis. save() and restore() keep the translate and
// rotate from reaching later drawing.
void leaf(QPainter& p, QPointF base, double length, double angle, QColor color) {
    p.save();
    p.translate(base);
    p.rotate(angle);
    QPainterPath path;
    path.moveTo(0, 0);
    path.cubicTo(length * 0.25, -length * 0.32, length * 0.75, -length * 0.30, length, 0);
    path.cubicTo(length * 0.75, length * 0.30, length * 0.25, length * 0.32, 0, 0);
    p.fillPath(path, color);
    // The alpha is set back to the leaf's own, so the veins stay as translucent as the fill.
    QColor vein = color.lighter(125);
    vein.setAlpha(color.alpha());
    p.setPen(QPen(vein, length * 0.012));
    p.drawLine(QPointF(0, 0), QPointF(length * 0.95, 0));
    // Four side veins start at steps of length/5.5. For a 420 leaf they start near 76, 153, 229
    // and 305, and each branches forward to both sides.
    for (int i = 1; i < 5; ++i) {
        const double x = length * i / 5.5;
        p.drawLine(QPointF(x, 0), QPointF(x + length * 0.12, -length * 0.11));
        p.drawLine(QPointF(x, 0), QPointF(x + length * 0.12, length * 0.11));
    }
    p.restore();
}

} // namespace

int main(int argc, char** argv) {
    // The platform is set before QGuiApplication exists, so the tool runs without a display. The
    // application object is still needed for fonts and text drawing.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // With no argument the picture goes to 2880.jpg in the working folder.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("2880.jpg");
    const int w = 2880, h = 1800;
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, w, h);
    sky.setColorAt(0.0, QColor(0xF4, 0xFA, 0xF6));
    sky.setColorAt(0.55, QColor(0xE2, 0xF1, 0xEA));
    sky.setColorAt(1.0, QColor(0xCF, 0xE4, 0xEE));
    p.fillRect(img.rect(), sky);

    // A fixed seed makes every run draw the same 26 circles. Radii are 60 to 319, since
    // bounded(260) yields 0 to 259.
    QRandomGenerator rng(2880);
    for (int i = 0; i < 26; ++i) {
        const QPointF c(rng.bounded(w), rng.bounded(h));
        const double r = 60 + rng.bounded(260);
        QRadialGradient g(c, r);
        // About one circle in four gets the warm tint. Every circle fades to fully transparent
        // white at its rim.
        const bool warm = rng.bounded(4) == 0;
        QColor inner = warm ? QColor(0xFF, 0xE6, 0xB8, 70) : QColor(0xFF, 0xFF, 0xFF, 90);
        g.setColorAt(0, inner);
        g.setColorAt(1, QColor(255, 255, 255, 0));
        p.setBrush(g);
        p.setPen(Qt::NoPen);
        p.drawEllipse(c, r, r);
    }

    // A wide soft wave across the lower part.
    QPainterPath wave;
    // The wave starts at 78% of the height on the left and ends at 74% on the right. It is closed
    // along the bottom edge, so the fill covers everything below the curve.
    wave.moveTo(0, h * 0.78);
    wave.cubicTo(w * 0.3, h * 0.66, w * 0.6, h * 0.92, w, h * 0.74);
    wave.lineTo(w, h);
    wave.lineTo(0, h);
    wave.closeSubpath();
    QLinearGradient wg(0, h * 0.7, 0, h);
    wg.setColorAt(0, QColor(0x9C, 0xD3, 0xBC, 90));
    wg.setColorAt(1, QColor(0x6F, 0xB8, 0x9E, 120));
    p.fillPath(wave, wg);

    // Leaves at the lower right.
    const QPointF stem(w * 0.88, h * 0.93);
    // All four leaves grow from one stem point. Negative angles turn the leaf axis upward in Qt's
    // y-down space, so they fan between up-left (-158) and up-right (-70).
    leaf(p, stem, 420, -128, QColor(0x4C, 0xA9, 0x8A, 150));
    leaf(p, stem, 340, -96, QColor(0x2E, 0x7D, 0x6B, 140));
    leaf(p, stem, 300, -158, QColor(0x7F, 0xC4, 0x9F, 150));
    leaf(p, stem, 230, -70, QColor(0xA6, 0xD8, 0xB8, 150));

    QFont f;
    // The first installed family of the list is used. A CJK family is needed for the Chinese
    // subtitle to render.
    f.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")});
    f.setPixelSize(64);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0x2E, 0x7D, 0x6B, 120));
    // Both lines are right-aligned in boxes that end at 75% of the width. The subtitle box starts
    // 82 px below the title box, just under its 80 px height.
    p.drawText(QRectF(0, h * 0.80, w * 0.75, 80), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("Yumbrel"));
    f.setPixelSize(34);
    f.setBold(false);
    p.setFont(f);
    p.setPen(QColor(0x2E, 0x5D, 0x52, 110));
    p.drawText(QRectF(0, h * 0.80 + 82, w * 0.75, 50), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("膳食营养 · 健康成长"));
    p.end();
    // The preview is half width, 1440 px, and its format follows the file extension. Its save
    // result is not checked.
    if (argc > 2) // a small preview to look at
        img.scaledToWidth(1440, Qt::SmoothTransformation).save(QString::fromLocal8Bit(argv[2]));
    // JPEG quality is 88. The exit code is 1 only when the main picture cannot be saved.
    return img.save(out, "JPG", 88) ? 0 : 1;
}
