#pragma once

#include "workspace/PageItemTypeChanges.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <optional>

namespace vellora::model {
class ModelRoot;
}

namespace vellora::workspace {

// What a batch image type change makes of the pictures in scope.
enum class ImageTypeMake { AutoFlow, Embedded };

// Turning pictures from auto-flow (the picture list decides which picture lands in a
// frame) into embedded (the frame keeps its own file) and back, for the frames selected
// on the shown page or every picture of the shown page or the document; and locking,
// which embeds every auto-flow picture of a page or of the document where it stands.
//
// A picture that becomes embedded leaves the picture list, so the pictures after it flow
// on around it; an embedded picture that becomes auto-flow goes back into the list right
// after the nearest auto-flow picture before its frame, so the next flow brings it back
// to the same frame when nothing lies between. Each change empties the undo stack and
// registers one "Change Image Type" step; a lock registers none (it cannot be undone).
//
// Hosting: one instance beside the positioning and caption type changes, made by the
// composition root. Main thread only. No widgets.
class ImageTypeChanges
{
    Q_DECLARE_TR_FUNCTIONS(ImageTypeChanges)
public:
    ImageTypeChanges(model::ModelRoot &model, FrameSelection &selection, PageItemTypeChanges &changes);
    ImageTypeChanges(const ImageTypeChanges &) = delete;
    ImageTypeChanges &operator=(const ImageTypeChanges &) = delete;

    // The list index of the nearest auto-flow picture before the cell, counting cells
    // row-major through the pages (the cell itself not included); none when no cell
    // before it holds one.
    std::optional<qint64> indexOfPreviousAutoFlowImage(qint64 page, qint64 row, qint64 column) const;

    // The selected frames of the shown page (one undo step each, even when none changes).
    void changeSelectionImageTypeToAutoFlow();
    void changeSelectionImageTypeToEmbedded();

    // Every picture of the shown page or of the document; answers how many changed.
    int batchChangeImageType(ImageTypeMake make, BatchScope scope);
    static QString batchResultText(ImageTypeMake make, int changed);

    // Locks the auto-flow pictures of the shown page / of every page, empties the frame
    // selection and refreshes; the undo stack is emptied and stays so.
    void lockFlowImagesOnPage();
    void lockFlowImagesInDocument();

private:
    // An embedded picture file to give back to the list, and where.
    struct Reinsertion
    {
        qint64 index = 0;
        QString path;
        qint64 cellNumber = 0; // the frame's place in the document, row-major
    };
    // The cell's embedded picture becomes an empty auto-flow cell; answers where its file
    // goes back into the list (after the list row `previous`, the nearest auto-flow picture
    // before the cell), or nothing for a cell without an embedded file.
    std::optional<Reinsertion> releaseEmbedded(const GridCell &cell, std::optional<qint64> previous);
    // The cell's auto-flow picture becomes embedded; answers its former list row, or
    // nothing for a cell without one.
    std::optional<int> embedAutoFlow(const GridCell &cell);
    // Gives the files back to the list in one pass, each file once; the list is announced
    // by finishChange.
    void reinsert(QList<Reinsertion> files);
    void removeRows(const QList<int> &rows);
    // Locks the pages' auto-flow pictures (no undo step, no refresh).
    void lockPages(const QList<qint64> &pages);
    // Empties the frame selection for a command that ends with finishChange.
    void dropSelectionBeforeFinish();

    model::ModelRoot &m_model;
    FrameSelection &m_selection;
    PageItemTypeChanges &m_changes;
};

} // namespace vellora::workspace
