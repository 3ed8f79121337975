#pragma once

#include <QObject>
#include <functional>
#include <optional>

class QSplitter;

// Keeps the height of a vertical splitter's first pane as the user left it: the stored height is given
// to the pane whenever the splitter gets its size (at start the window is laid out after the sizes are
// known, and scaling a guessed total would shrink the pane at each start); the window's resizing goes to
// the second pane; a move of the handle by the user stores the new height. Until the user has moved it
// once (no stored height: the first start), the first pane takes FirstStartShare of the height.
class PanelHeightKeeper : public QObject {
    Q_OBJECT
public:
    static constexpr double FirstStartShare = 0.6;

    PanelHeightKeeper(QSplitter& splitter, std::optional<int> storedHeight, std::function<void(int)> store);

    // The stored height; none while the first pane takes its share.
    std::optional<int> wantedHeight() const { return m_wanted; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();

    QSplitter& m_splitter;
    std::optional<int> m_wanted;
    std::function<void(int)> m_store;
    bool m_applying = false;
};
