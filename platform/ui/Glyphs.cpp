/*
 * Draws each glyph on a fresh transparent square pixmap with a QPainter, every coordinate a
 * fraction of `size`, so one drawing serves any size. The functions are independent and keep no
 * state; they share only Blank.
 */
#include "platform/ui/Glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include "platform/ui/Controls.h"

namespace vk::ui {
namespace {

// The fill is needed because a new QPixmap has undefined contents; after it, only what is drawn
// afterwards shows.
QPixmap Blank(int size) {
    QPixmap p(size, size);
    p.fill(Qt::transparent);
    return p;
}

}  // namespace

QPixmap GlyphCross(int size) {
    QPixmap p = Blank(size);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing, true);
    // Stroke width and inset grow with the size: at 16 the pen is about 2.7 px and m about 3.5, so
    // both diagonals run between 3.5 and 12.5 on each axis.
    g.setPen(QPen(QColor(200, 0, 0), size / 6.0, Qt::SolidLine, Qt::RoundCap));
    const double m = size * 0.22;
    g.drawLine(QPointF(m, m), QPointF(size - m, size - m));
    g.drawLine(QPointF(size - m, m), QPointF(m, size - m));
    return p;
}

QPixmap GlyphCheck(int size) {
    QPixmap p = Blank(size);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setPen(QPen(QColor(0, 140, 0), size / 6.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    path.moveTo(size * 0.18, size * 0.55);
    path.lineTo(size * 0.42, size * 0.78);
    path.lineTo(size * 0.84, size * 0.24);
    g.drawPath(path);
    return p;
}

QPixmap GlyphHideDown(int size) {
    QPixmap p = Blank(size);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing, true);
    // With no pen, the triangle and the bar under it are plain fills with no outline widening
    // them.
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0, 0, 128));
    QPolygonF arrow;
    arrow << QPointF(size * 0.2, size * 0.3) << QPointF(size * 0.8, size * 0.3) << QPointF(size * 0.5, size * 0.68);
    g.drawPolygon(arrow);
    g.fillRect(QRectF(size * 0.15, size * 0.76, size * 0.7, size * 0.12), QColor(0, 0, 128));
    return p;
}

QPixmap GlyphPlay(int size) {
    QPixmap p = Blank(size);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setPen(QPen(QColor(0, 90, 0), 1));
    g.setBrush(QColor(0, 170, 0));
    QPolygonF tri;
    tri << QPointF(size * 0.25, size * 0.15) << QPointF(size * 0.85, size * 0.5) << QPointF(size * 0.25, size * 0.85);
    g.drawPolygon(tri);
    return p;
}

QPixmap GlyphStop(int size) {
    QPixmap p = Blank(size);
    QPainter g(&p);
    g.setPen(QPen(QColor(120, 0, 0), 1));
    g.setBrush(QColor(210, 0, 0));
    g.drawRect(QRectF(size * 0.2, size * 0.2, size * 0.6, size * 0.6));
    return p;
}

QPixmap GlyphSend(int size) {
    QPixmap p = Blank(size);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0, 0, 160));
    QPolygonF a;
    // Seven points trace a shaft from the left and a head pointing right; drawPolygon closes the
    // shape back to the first point.
    a << QPointF(size * 0.1, size * 0.4) << QPointF(size * 0.55, size * 0.4) << QPointF(size * 0.55, size * 0.2)
      << QPointF(size * 0.92, size * 0.5) << QPointF(size * 0.55, size * 0.8) << QPointF(size * 0.55, size * 0.6)
      << QPointF(size * 0.1, size * 0.6);
    g.drawPolygon(a);
    return p;
}

QPixmap LampIcon(TColor fill, int size, bool mark) {
    QPixmap p = Blank(size);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing, true);
    const QColor c = ToQColor(fill);
    // The rim is the fill darkened, and its width grows with the size: at 32 it is 3 px.
    g.setPen(QPen(c.darker(180), size / 16.0 + 1));
    // The gradient's centre sits up and left of the lamp's middle and starts lighter there, which
    // puts a highlight toward the top-left.
    QRadialGradient grad(QPointF(size * 0.38, size * 0.35), size * 0.6);
    grad.setColorAt(0, c.lighter(160));
    grad.setColorAt(1, c);
    g.setBrush(grad);
    // An 8% inset on each side keeps the rim inside the pixmap: at 32 the ellipse spans 2.56 to
    // 29.44.
    const double m = size * 0.08;
    g.drawEllipse(QRectF(m, m, size - 2 * m, size - 2 * m));
    if (mark) {
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(255, 255, 255, 220));
        g.drawEllipse(QRectF(size * 0.38, size * 0.38, size * 0.24, size * 0.24));
    }
    return p;
}

}  // namespace vk::ui
