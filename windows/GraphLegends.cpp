/*
 * Draws a chart's legend into the chart's bitmap. Each label or arrow child of the chart whose
 * name contains "Legend" is measured at the bitmap's scale. Items sharing a height are grouped
 * into rows, spread apart and pulled inside the right edge, then drawn over whatever the bitmap
 * already holds. The final boxes come back in the order the items were found. The canvas keeps the
 * font and pen of the last label and arrow drawn.
 */
#include "windows/GraphLegends.h"

#include <algorithm>
#include <utility>

#include "components/Arrow.h"
#include "components/LevelGraph.h"
#include "platform/ui/Controls.h"
#include "windows/LabelFonts.h"
#include "windows/WindowComponents.h"

namespace vk::windows {

std::vector<QRect> DrawLegends(TLevelGraph* graph, QWidget* owner) {
    std::vector<QRect> boxes;
    if (graph == nullptr || owner == nullptr || graph->Width() <= 0 || graph->Height() <= 0) return boxes;
    vk::TBitmap& bitmap = graph->Bitmap();
    vk::TCanvas& canvas = *bitmap.Canvas();
    // Control-to-picture scale: a 400-pixel-wide chart exported to an 800-pixel bitmap gives kx =
    // 2, so a label at left 50 starts at 100.
    const double kx = static_cast<double>(bitmap.Width()) / graph->Width();
    const double ky = static_cast<double>(bitmap.Height()) / graph->Height();
    // Positions and line lengths scale with the picture; a text keeps its font's size. So each
    // item is placed first, then a row of items that would overlap or run past the picture's
    // right edge is pushed apart and back inside, in its order.
    struct Item {
        TLabel* label = nullptr;
        TArrow* arrow = nullptr;
        vk::TFont font;
        QRect box;
    };
    std::vector<Item> items;
    for (QWidget* w : ComponentsOf(owner)) {
        // Only direct children of the chart are taken from all of owner's components, and only
        // those whose object name contains "Legend"; other widget kinds are skipped below.
        if (w->parentWidget() != graph || w->objectName().indexOf(QStringLiteral("Legend")) < 0) continue;
        Item it;
        if (auto* label = dynamic_cast<TLabel*>(w)) {
            it.label = label;
            it.font.SetName(LabelFontName(label));
            it.font.SetSize(LabelFontSize(label));
            it.font.SetStyle(label->font().bold() ? vk::fsBold : 0u);
            it.font.SetColor(label->FontColor());
            canvas.Font()->Assign(it.font);
            const std::string text = label->Caption();
            const int tw = canvas.TextWidth(text);
            const int th = canvas.TextHeight(text);
            const Qt::Alignment a = label->alignment();
            double x = label->Left() * kx;
            // With kx = 2, a centred label at left 50 and width 100 with text 60 wide gets x = 100
            // + (200 - 60) / 2 = 170; right-aligned, it gets 100 + 200 - 60 - 2 = 238.
            if (a & Qt::AlignHCenter)
                x += (label->Width() * kx - tw) * 0.5;
            else if (a & Qt::AlignRight)
                x = x + label->Width() * kx - tw - 2;
            double y = label->Top() * ky;
            if (a & Qt::AlignVCenter) y += (label->Height() * ky - th) * 0.5;
            it.box = QRect(static_cast<int>(x), static_cast<int>(y), tw, th);
        } else if (auto* arrow = dynamic_cast<TArrow*>(w)) {
            it.arrow = arrow;
            const int y = static_cast<int>((arrow->Top() + arrow->Height() * 0.5) * ky);
            // The box is as tall as the pen width (at least 1) and centred on the arrow's
            // mid-height; its length is the scaled arrow width, at least 1 pixel.
            const int half = std::max(1, arrow->ArrowWidth());
            it.box = QRect(static_cast<int>(arrow->Left() * kx), y - half / 2,
                           std::max(1, static_cast<int>(arrow->Width() * kx)), half);
        } else {
            continue;
        }
        items.push_back(std::move(it));
    }
    // Rows: items whose boxes share height, in the order of their left edges.
    const int gap = 6;
    std::vector<bool> done(items.size(), false);
    for (size_t i = 0; i < items.size(); ++i) {
        if (done[i]) continue;
        std::vector<size_t> row;
        QRect band = items[i].box;
        // The band grows with each item that overlaps it, so a later item touching only the grown
        // band still joins; items are scanned once, from i onward.
        for (size_t j = i; j < items.size(); ++j)
            if (!done[j] && items[j].box.top() <= band.bottom() && items[j].box.bottom() >= band.top()) {
                row.push_back(j);
                done[j] = true;
                band = band.united(items[j].box);
            }
        std::stable_sort(row.begin(), row.end(),
                         [&](size_t a, size_t b) { return items[a].box.left() < items[b].box.left(); });
        // Left-to-right pass with gap 6: a box starting at 118 after one whose right edge is 120
        // moves to 126.
        for (size_t k = 1; k < row.size(); ++k) {
            QRect& prev = items[row[k - 1]].box;
            QRect& cur = items[row[k]].box;
            if (cur.left() < prev.right() + gap) cur.moveLeft(prev.right() + gap);
        }
        int limit = bitmap.Width() - 6;  // clear of the picture's frame
        // Right-to-left pass: each box ends at or before the limit, and the limit then becomes its
        // left minus the gap; in an 800-pixel picture, the last box ends at most at 794.
        for (size_t k = row.size(); k-- > 0;) {
            QRect& cur = items[row[k]].box;
            if (cur.right() > limit) cur.moveRight(limit);
            limit = cur.left() - gap;
        }
        // A row wider than the picture starts at its left edge and stays apart.
        if (!row.empty() && items[row.front()].box.left() < 0) items[row.front()].box.moveLeft(0);
        // This repeat restores the gaps after the shift to 0, even where the row then runs past
        // the right limit.
        for (size_t k = 1; k < row.size(); ++k) {
            QRect& prev = items[row[k - 1]].box;
            QRect& cur = items[row[k]].box;
            if (cur.left() < prev.right() + gap) cur.moveLeft(prev.right() + gap);
        }
    }
    for (const Item& it : items) {
        if (it.label != nullptr) {
            canvas.Font()->Assign(it.font);
            canvas.TextOut(it.box.left(), it.box.top(), it.label->Caption());
        } else {
            canvas.Pen()->SetColor(it.arrow->Color());
            canvas.Pen()->SetWidth(it.arrow->ArrowWidth());
            // The line is drawn at the arrow's own scaled mid-height, from the box's left, which
            // may have been shifted, across its length.
            const int y = static_cast<int>((it.arrow->Top() + it.arrow->Height() * 0.5) * ky);
            canvas.MoveTo(it.box.left(), y);
            canvas.LineTo(it.box.left() + it.box.width(), y);
        }
        boxes.push_back(it.box);
    }
    return boxes;
}

}  // namespace vk::windows
