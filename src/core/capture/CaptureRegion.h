#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

// The geometry of a screen capture, apart from any display: the rectangle the user dragged and where it
// lies in the photographed screen's pixels.

// The rectangle between the point where the drag began and where it ended, whichever way it went: left and
// top are the smaller coordinates, width and height the distances (0 for a click without movement).
QRect NormalisedDragRect(QPoint start, QPoint end);

// A rectangle in window coordinates expressed in the pixels of a picture taken at devicePixelRatio (2 on a
// screen scaled to 200 %), kept inside the picture. Empty when nothing of it lies inside.
QRect PictureRegion(const QRect& logical, qreal devicePixelRatio, const QSize& pictureSize);

// The pixels of the dragged rectangle, cut out of the screen picture at its real resolution; a null image
// when the rectangle has no width or no height.
QImage CutDragRegion(const QImage& screen, QPoint start, QPoint end);
