#pragma once
// Whether the save folders changed since the last look. On the desktop a flushed file is already
// kept and nobody asks; a browser keeps its files in memory, and its page copies them to the
// browser's own storage after each frame in which they changed (see web/storage.js).
namespace pimbo::platform {

// Called wherever a save folder's files change: a file written or renamed, a journal gone.
void noteStorageChanged();
// True once after one or more changes.
bool takeStorageChanged();

}  // namespace pimbo::platform
