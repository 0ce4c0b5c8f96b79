// Fuzz entry point of the merged-archive reader: every input is added as an archive held in memory;
// when it is taken, every file of every folder is loaded, then the stream is released.
#include <cstdint>
#include <cstdlib>

#include "engine/base/errors.h"
#include "engine/data/ext_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!qvu_ExtFilesInitialized()) qvu_InitExtFiles();
  gErrorCode = 0;
  const int32_t stream = qvu_AddMergedFile(qvu_kExtStreamMergedMemory, data, size);
  if (gErrorCode == 0) {
    for (int32_t folder = 0; folder < qvu_kMaxExtFolders; ++folder) {
      if (!gExtFolderTab[folder].inUse || gExtFolderTab[folder].stream != stream) continue;
      const int32_t files = qvu_SetCurrentExtFolderByID(folder);
      for (int32_t i = 0; i <= files; ++i) {
        char name[qvu_kExtFileNameMax + 1];
        uint8_t* bytes = nullptr;
        int32_t length = 0;
        gErrorCode = 0;
        qvu_GetExtFileName(i, name);
        if (qvu_LoadExtFileData(i, &bytes, &length)) std::free(bytes);
        gErrorCode = 0;
        if (i < files) qvu_GetExtFileIndexFromID(qvu_GetExtFileID(i));
      }
      gErrorCode = 0;
      qvu_FindExtFileIndex("x", true);
    }
  }
  gErrorCode = 0;
  // Failed adds keep their stream; release whatever this input claimed.
  qvu_ReleaseAllExtFileStreams();
  gErrorCode = 0;
  return 0;
}
