/*
 * Paints a transparent 64-pixel square: a gradient disc in the version's colour, twelve white hour
 * ticks and the version number in bold at its centre; version 7 has its own colour, and any other
 * value shares the second.
 */
#include "VersionPictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

namespace quilvarte::gui {

QPixmap versionPicture(int version) {
    constexpr int kSide = 64;
    QPixmap picture(kSide, kSide);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);

    // A clock face (attendance) in the version's colour, with the version number.
    const QColor colour = version == 7 ? QColor(0x2e, 0x7d, 0x32) : QColor(0x15, 0x65, 0xc0);
    QLinearGradient fill(0, 0, 0, kSide);
    fill.setColorAt(0, colour.lighter(150));
    fill.setColorAt(1, colour);
    p.setBrush(fill);
    p.setPen(QPen(colour.darker(140), 2));
    p.drawEllipse(QRectF(3, 3, kSide - 6, kSide - 6));

    p.setPen(QPen(Qt::white, 2));
    // Save and restore around each tick let every 30-degree rotation start from the unturned
    // painter at the centre; a tick runs from 25 to 21 pixels above it.
    for (int hour = 0; hour < 12; ++hour) {
        p.save();
        p.translate(kSide / 2.0, kSide / 2.0);
        p.rotate(hour * 30.0);
        p.drawLine(QPointF(0, -kSide / 2.0 + 7), QPointF(0, -kSide / 2.0 + 11));
        p.restore();
    }

    QFont font;
    font.setBold(true);
    font.setPixelSize(30);
    p.setFont(font);
    p.drawText(QRectF(0, 0, kSide, kSide), Qt::AlignCenter, QString::number(version));
    return picture;
}

} // namespace quilvarte::gui
