/*
 * Draws the program's toolbar pictures with QPainter. Each kind is drawn on a transparent 64x32
 * pixmap: one switch case per kind, with two helpers for the chart and tank motifs that several
 * kinds share. The finished picture is returned as drawn when 64x32 was asked for. Otherwise it is
 * scaled with its proportions kept and, when the shape differs, centred on a transparent pixmap of
 * the asked size.
 */
#include "windows/ToolPictures.h"

#include <QPainter>
#include <QPainterPath>

namespace vk::windows {

namespace {
// Everything is drawn on a 64x32 design grid and scaled to the requested size.
void DrawGraph(QPainter& p, const QString& mark, QColor line) {
    // Draws a 40x26 white frame at (12,3), grey grid lines, a 2 px curve of seven fixed points in
    // the given colour and, when mark is not empty, a bold mark in the 10 px column right of the
    // frame.
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(Qt::white);
    p.drawRect(12, 3, 40, 26);
    p.setPen(QPen(QColor(190, 190, 190), 1));
    // Grid lines at y = 9, 15, 21 and 27.
    for (int y = 9; y < 29; y += 6) p.drawLine(13, y, 51, y);
    p.setPen(QPen(line, 2));
    const QPointF pts[] = {{14, 24}, {20, 18}, {26, 20}, {32, 11}, {38, 15}, {44, 8}, {50, 12}};
    p.drawPolyline(pts, 7);
    if (!mark.isEmpty()) {
        // The windows' own sans face rather than the desktop's default: the pictures look the
        // same on every machine, and no face is loaded for two digits alone.
        QFont f(QStringLiteral("Arial"));
        f.setBold(true);
        f.setPixelSize(12);
        p.setFont(f);
        p.setPen(QColor(0, 0, 128));
        p.drawText(QRectF(54, 16, 10, 14), Qt::AlignCenter, mark);
    }
}

// level is the filled fraction of the tank's height. With level 0.6 on a 22-high tank, the liquid
// starts 22 * 0.4 = 8.8 below the top.
void DrawTank(QPainter& p, QRectF r, QColor liquid, double level) {
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(QColor(235, 235, 235));
    p.drawRect(r);
    // The liquid is inset 1 px at the sides and bottom so the tank's outline stays visible.
    QRectF l = r.adjusted(1, r.height() * (1 - level), -1, -1);
    p.setPen(Qt::NoPen);
    p.setBrush(liquid);
    p.drawRect(l);
}
}  // namespace

QPixmap ToolPicture(TToolPicture kind, int width, int height) {
    QPixmap pm(64, 32);
    // Transparent, so whatever a case leaves unpainted shows the toolbar behind it.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor navy(0, 0, 128), green(0, 128, 0), red(200, 0, 0), blue(0, 90, 200), orange(220, 120, 0);
    // A kind with no case here leaves the picture blank.
    switch (kind) {
    case TToolPicture::MainMenu:
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 4; ++i) {
            p.setBrush(i == 0 ? orange : blue);
            // Four bars 5 high, 6.5 apart (tops at 4, 10.5, 17 and 23.5); the first is orange.
            p.drawRoundedRect(QRectF(18, 4 + i * 6.5, 28, 5), 2, 2);
        }
        break;
    case TToolPicture::Exit:
        p.setPen(QPen(QColor(90, 60, 30), 2));
        p.setBrush(QColor(200, 160, 110));
        p.drawRect(20, 4, 18, 24);
        p.setPen(QPen(red, 3));
        // A red arrow pointing right from the door, with its head meeting at (52,16).
        p.drawLine(40, 16, 52, 16);
        p.drawLine(47, 11, 52, 16);
        p.drawLine(47, 21, 52, 16);
        break;
    case TToolPicture::About:
        p.setPen(QPen(navy, 2));
        p.setBrush(QColor(210, 225, 255));
        p.drawEllipse(QPointF(32, 16), 13, 13);
        p.setPen(QPen(navy, 3));
        p.drawPoint(32, 9);
        p.drawLine(32, 14, 32, 24);
        break;
    case TToolPicture::Mnemo: {
        DrawTank(p, QRectF(8, 6, 14, 22), QColor(120, 160, 220), 0.6);
        DrawTank(p, QRectF(42, 6, 14, 22), QColor(120, 160, 220), 0.4);
        p.setPen(QPen(green, 3));
        p.drawLine(22, 20, 42, 20);
        p.setPen(QPen(QColor(40, 40, 40), 1));
        p.setBrush(red);
        // The point order crosses the edges, so the valve is drawn as a bow-tie.
        const QPointF valve[] = {{28, 15}, {36, 25}, {36, 15}, {28, 25}};
        p.drawPolygon(valve, 4);
        break;
    }
    case TToolPicture::SetupColors:
        for (int i = 0; i < 4; ++i) {
            static const QColor c[4] = {QColor(220, 40, 40), QColor(40, 170, 40), QColor(40, 80, 220), QColor(240, 200, 0)};
            p.setPen(QPen(QColor(40, 40, 40), 1));
            p.setBrush(c[i]);
            // i % 2 picks the column (x 20 or 32) and i / 2 the row (y 10 or 22).
            p.drawEllipse(QPointF(20 + (i % 2) * 12, 10 + (i / 2) * 12), 6, 6);
        }
        p.setPen(QPen(QColor(120, 80, 40), 3));
        p.drawLine(40, 26, 52, 6);
        break;
    case TToolPicture::SetupMain:
        p.setPen(QPen(QColor(70, 70, 70), 4));
        for (int i = 0; i < 8; ++i) {
            // save and restore undo each translate and rotate, so every tooth is turned from the
            // unrotated painter: eight teeth, 45 degrees apart.
            p.save();
            p.translate(32, 16);
            p.rotate(i * 45);
            p.drawLine(0, 8, 0, 12);
            p.restore();
        }
        p.setPen(QPen(QColor(70, 70, 70), 2));
        p.setBrush(QColor(200, 200, 200));
        p.drawEllipse(QPointF(32, 16), 8, 8);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(32, 16), 3, 3);
        break;
    case TToolPicture::TimeSet:
        p.setPen(QPen(navy, 2));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(32, 16), 13, 13);
        p.drawLine(32, 16, 32, 7);
        p.drawLine(32, 16, 39, 19);
        break;
    case TToolPicture::GraphFlot1: DrawGraph(p, "1", green); break;
    case TToolPicture::GraphFlot2: DrawGraph(p, "2", green); break;
    case TToolPicture::GraphFlok: DrawGraph(p, "F", orange); break;
    case TToolPicture::GraphLevel: {
        DrawTank(p, QRectF(14, 5, 14, 23), QColor(90, 140, 220), 0.7);
        DrawTank(p, QRectF(36, 5, 14, 23), QColor(90, 140, 220), 0.35);
        break;
    }
    case TToolPicture::ControlForm:
        p.setPen(QPen(QColor(60, 60, 60), 2));
        // Three slider tracks at x = 20, 32 and 44, each with a knob at a different height.
        for (int i = 0; i < 3; ++i) p.drawLine(20 + i * 12, 5, 20 + i * 12, 27);
        p.setPen(QPen(QColor(30, 30, 30), 1));
        p.setBrush(red);
        p.drawRect(16, 17, 8, 5);
        p.setBrush(green);
        p.drawRect(28, 8, 8, 5);
        p.setBrush(blue);
        p.drawRect(40, 13, 8, 5);
        break;
    case TToolPicture::SvodTable:
        p.setPen(QPen(QColor(40, 40, 40), 1));
        p.setBrush(Qt::white);
        p.drawRect(14, 4, 36, 24);
        p.setBrush(QColor(200, 215, 240));
        p.drawRect(14, 4, 36, 6);
        // Grid lines at y 16 and 22 and at x 26 and 38 under the shaded header.
        for (int y = 16; y < 28; y += 6) p.drawLine(14, y, 50, y);
        for (int x = 26; x < 50; x += 12) p.drawLine(x, 4, x, 28);
        break;
    case TToolPicture::TryToConnect:
        p.setPen(QPen(QColor(60, 60, 60), 2));
        p.setBrush(QColor(200, 200, 200));
        p.drawEllipse(QRectF(20, 5, 24, 8));
        p.drawLine(20, 9, 20, 23);
        p.drawLine(44, 9, 44, 23);
        // Angles are in sixteenths of a degree: from 180 degrees, a 180 degree sweep draws the
        // cylinder's lower rim.
        p.drawArc(QRectF(20, 19, 24, 8), 180 * 16, 180 * 16);
        p.setPen(QPen(green, 3));
        p.drawLine(46, 26, 56, 16);
        break;
    case TToolPicture::ControlLog:
        p.setPen(QPen(QColor(40, 40, 40), 1));
        p.setBrush(QColor(255, 250, 220));
        p.drawRect(20, 3, 24, 26);
        p.setPen(QPen(navy, 1));
        for (int y = 8; y < 27; y += 4) p.drawLine(23, y, 41, y);
        break;
    case TToolPicture::BaseView:
        p.setPen(QPen(QColor(40, 40, 40), 1));
        p.setBrush(QColor(180, 200, 230));
        // Drawn from the bottom disc (y 19) to the top (y 5), so each disc covers the one below.
        for (int i = 2; i >= 0; --i) p.drawEllipse(QRectF(20, 5 + i * 7, 24, 9));
        break;
    case TToolPicture::Print:
        p.setPen(QPen(QColor(40, 40, 40), 1));
        p.setBrush(Qt::white);
        p.drawRect(24, 3, 16, 10);
        p.setBrush(QColor(170, 170, 170));
        p.drawRoundedRect(QRectF(16, 12, 32, 12), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(22, 20, 20, 9);
        break;
    case TToolPicture::Hardware:
        p.setPen(QPen(QColor(40, 40, 40), 1));
        p.setBrush(QColor(60, 120, 60));
        p.drawRect(18, 8, 28, 16);
        p.setPen(QPen(QColor(200, 170, 40), 2));
        // Pins at x = 21, 26, 31, 36 and 41, above and below the board.
        for (int x = 21; x < 46; x += 5) {
            p.drawLine(x, 4, x, 8);
            p.drawLine(x, 24, x, 28);
        }
        break;
    case TToolPicture::Monitor:
        p.setPen(QPen(QColor(40, 40, 40), 1));
        p.setBrush(QColor(20, 20, 20));
        p.drawRect(16, 4, 32, 20);
        p.setPen(QPen(QColor(0, 230, 0), 2));
        p.drawPolyline(QPolygonF({{18, 16}, {26, 16}, {30, 8}, {34, 20}, {38, 14}, {46, 14}}));
        p.setPen(QPen(QColor(40, 40, 40), 2));
        p.drawLine(32, 24, 32, 28);
        p.drawLine(24, 28, 40, 28);
        break;
    case TToolPicture::Emulator:
        p.setPen(QPen(QColor(40, 40, 40), 1));
        p.setBrush(QColor(230, 230, 230));
        p.drawRect(16, 6, 32, 20);
        p.setPen(QPen(orange, 2));
        p.drawLine(22, 20, 28, 12);
        p.drawLine(28, 12, 34, 20);
        p.drawLine(34, 20, 42, 10);
        break;
    }
    // Painting ends before the pixmap is returned or scaled.
    p.end();
    if (width == 64 && height == 32) return pm;
    // Another shape keeps the picture's proportions, centred on a clear ground.
    const QPixmap fitted = pm.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (fitted.size() == QSize(width, height)) return fitted;
    QPixmap framed(width, height);
    framed.fill(Qt::transparent);
    // The temporary painter ends with the statement, before framed is returned.
    QPainter(&framed).drawPixmap((width - fitted.width()) / 2, (height - fitted.height()) / 2, fitted);
    return framed;
}

}  // namespace vk::windows
