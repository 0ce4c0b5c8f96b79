// The state dump of the engine log: its sections, in their fixed order, each only when its flag is set.
#include <sys/stat.h>
#include <sys/sysinfo.h>

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>
#include <string>

#include "engine/base/memory.h"
#include "engine/data/texture_table.h"
#include "engine/system/trace_log_dump.h"
#include "engine/base/trace_log.h"
#include "engine/base/trace_log_internal.h"
#include "engine/scene/renderer_dispatch.h"
#include "engine/base/statistics.h"
#include "engine/base/vram.h"

namespace {

// Set while a dump is being written, so that a dump requested from inside one of its own sections
// returns at once.
uint8_t gInStateDump = 0;

void memorySection() {
  struct sysinfo info {};
  int64_t freePhysical = 0;
  int64_t freeVirtual = 0;
  // If the query fails, both figures stay 0 and are printed as such.
  if (::sysinfo(&info) == 0) {
    // The product is formed in 64 bits and then shifted from bytes to megabytes: 524288 units of
    // 4096 bytes give 2048.
    freePhysical = static_cast<int64_t>(info.freeram) * info.mem_unit >> 20;
    freeVirtual = (static_cast<int64_t>(info.freeram) + info.freeswap) * info.mem_unit >> 20;
  }
  qvu_LogPrintf("RAM:\n");
  qvu_LogPrintf(" free physical memory:   %6d Mb\n", static_cast<int>(freePhysical));
  qvu_LogPrintf(" free virtual memory:    %6d Mb\n", static_cast<int>(freeVirtual));
  qvu_LogPrintf("\nQARV MEMORY:\n");
  if (qv_IsMemCheckEnabled()) {
    qvu_LogPrintf(" memory check:            ");
    // The count and the total are reported only after the check has found the pointers intact.
    if (qv_AllPointersIntact()) {
      qvu_LogPrintf("successful\n");
      qvu_LogPrintf(" num pointers:            %d\n", qv_GetMemBlockCount());
      qvu_LogPrintf(" total allocated:         %d Kb\n", qv_GetMemAllocated() / 1024);
    } else {
      qvu_LogPrintf("! CORRUPT !\n");
    }
  } else {
    qvu_LogPrintf(" mem check:               <disabled>\n");
  }
  qvu_LogPrintf(" qv_HeavyCheck:           ");
  qvu_LogPrintf(qv_HeavyCheck != 0 ? "on\n" : "off\n");
}

void vramSection() {
  // Refreshes qvu_VRAM first, so the lines below show the present state.
  qvu_QueryVRAM();
  qvu_LogPrintf("VRAM:\n");
  qvu_LogPrintf(" resolution:     %d x %d x %d \n", static_cast<int>(qvu_VRAM.width), static_cast<int>(qvu_VRAM.height),
                static_cast<int>(qvu_VRAM.depth));
  qvu_LogPrintf(" RGB mask:       %d/%d/%d \n", qvu_VRAM.redBits, qvu_VRAM.greenBits, qvu_VRAM.blueBits);
  qvu_LogPrintf(" total VRAM:     %d Kb \n", trace_log::kilobytes(qvu_VRAM.totalVideoMemory));
  qvu_LogPrintf(" free VRAM:      %d Kb \n", trace_log::kilobytes(qvu_VRAM.freeVideoMemory));
  // The driver's fields are printed only if the query was answered; the lines above appear either
  // way.
  if (qvu_VRAM.queryAnswered != 0) {
    qvu_LogPrintf(" QARV driver:    %s \n", qvu_VRAM.driverName);
    qvu_LogPrintf(" exclusive mode: %d \n", qvu_VRAM.exclusive);
    qvu_LogPrintf(" has offscreen:  %d \n", qvu_VRAM.offscreen);
    qvu_LogPrintf(" offscreen size: %d x %d \n", qvu_VRAM.offscreenWidth, qvu_VRAM.offscreenHeight);
  } else {
    qvu_LogPrintf(" qvu_VRAM not initialized\n");
  }
}

// Declared apart from the definition because GCC takes an attribute in this position only on a
// declaration. It makes the compiler check the arguments against the format.
void printToLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Has the shape of a printf-like callback, so the memory and texture modules can write their
// reports into the log through it.
void printToLog(const char* format, ...) {
  char buffer[2000];
  va_list args;
  va_start(args, format);
  // Text beyond 1999 characters is cut off; the terminating zero always fits.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // Passed as an argument and not as the format, so a percent sign in the finished text is not
  // interpreted a second time.
  qvu_LogPrintf("%s", buffer);
}

// The loaded modules: every file mapped into the process from its start, once, in rising order of
// address, with its size and last-write time. Program files here are ELF files, which carry no
// link time stamp (00000000).
void moduleSection() {
  qvu_LogPrintf("MODULE LIST: name, address, size, time stamp and file time:\n");
  std::FILE* maps = std::fopen("/proc/self/maps", "r");
  if (maps == nullptr) return;
  std::set<std::string> seen;
  char line[1024];
  while (std::fgets(line, sizeof line, maps) != nullptr) {
    unsigned long long start = 0;
    unsigned long long offset = 0;
    int pathAt = 0;
    // Only start and offset count towards the result, because starred fields and %n do not; hence
    // the test against 2. The line "400000-452000 r-xp 0 08:02 17 /bin/x" gives start 0x400000,
    // offset 0 and pathAt at the slash. Reading the path by position keeps spaces inside it.
    if (std::sscanf(line, "%llx-%*x %*s %llx %*s %*s %n", &start, &offset, &pathAt) < 2) continue;
    std::string path = line + pathAt;
    while (!path.empty() && (path.back() == '\n' || path.back() == ' ')) path.pop_back();
    // Drops anonymous mappings, bracketed names such as [heap], and the later segments of a file.
    // The insertion into seen must stay last: done before the offset test, it would mark a file as
    // seen on a segment that is not listed.
    if (path.empty() || path[0] != '/' || offset != 0 || !seen.insert(path).second) continue;
    struct stat info {};
    // A file that has gone or cannot be opened since it was mapped is left out silently.
    if (::stat(path.c_str(), &info) != 0) continue;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) continue;
    char magic[4] = {};
    size_t got = std::fread(magic, 1, sizeof magic, file);
    std::fclose(file);
    // Mapped data files are filtered out by the ELF signature, and files under four bytes by the
    // length test. The literal is split because \x7F would otherwise take the following E as
    // another hex digit.
    if (got != sizeof magic || std::memcmp(magic, "\x7F" "ELF", 4) != 0) continue;
    std::tm local{};
    char when[48] = "";
    if (localtime_r(&info.st_mtime, &local) != nullptr) {
      // tm_mon counts from 0 and tm_year from 1900, hence the additions. Clearing the lowest bit
      // rounds the seconds down to even, 37 becoming 36. If the conversion fails, the text stays
      // empty.
      std::snprintf(when, sizeof when, "%d/%d/%d %02d:%02d:%02d", local.tm_mon + 1, local.tm_mday,
                    local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec & ~1);
    }
    // The upper bound is the start plus the file's size on disk, not the end of the mapping:
    // 0x400000 and 0x2000 bytes give 0x402000.
    qvu_LogPrintf(" %s, loaded between [ 0x%08llx ; 0x%08llx ] - size %d - stamp %08x %s\n", path.c_str(), start,
                  start + static_cast<unsigned long long>(info.st_size), static_cast<int>(info.st_size), 0u,
                  (std::string("- file date ") + when).c_str());
  }
  std::fclose(maps);
}

void statisticsSection() {
  // Reads the live record and resets nothing, so a dump does not disturb the counters.
  const qv_StatisticsRecord& s = qv_Statistics;
  qvu_LogPrintf("qv_Statistics:\n\n");
  qvu_LogPrintf(" inInstances:      %6d \n", s.inInstances);
  qvu_LogPrintf(" projectedDots:    %6d \n", s.projectedDots);
  qvu_LogPrintf(" inPolys:          %6d \n", s.inPolys);
  qvu_LogPrintf(" outPolys:         %6d \n", s.outPolys);
  qvu_LogPrintf(" inSprites:        %6d \n", s.inSprites);
  qvu_LogPrintf(" outSprites:       %6d \n", s.outSprites);
  qvu_LogPrintf(" alphaPrims:       %6d \n", s.alphaPrims);
  qvu_LogPrintf(" tesselatedPolys:  %6d \n", s.tesselatedPolys);
  qvu_LogPrintf("\n");
  qvu_LogPrintf(" lastUsedMaterial:         %6d \n", s.lastUsedMaterial);
  qvu_LogPrintf(" lightMatBatches:          %6d \n", s.lightMatBatches);
  qvu_LogPrintf(" lightFlatNormalsBuilt:    %6d \n", s.lightFlatNormalsBuilt);
  qvu_LogPrintf(" lightSmoothNormalsBuilt:  %6d \n", s.lightSmoothNormalsBuilt);
  qvu_LogPrintf("\n");
  qvu_LogPrintf(" radiusComputations:          %6d \n", s.radiusComputations);
  qvu_LogPrintf(" dynamicShapeVisibilityTests: %6d \n", s.dynamicShapeVisibilityTests);
  qvu_LogPrintf(" sentCollisionPolys:          %6d \n", s.sentCollisionPolys);
  qvu_LogPrintf(" testedCollisionPolys:        %6d \n", s.testedCollisionPolys);
  qvu_LogPrintf("\n");
  qvu_LogPrintf(" Software renderer:\n");
  qvu_LogPrintf("   swMaxMainWorkBuffPercentage:   %6d \n", s.swMaxMainWorkBuffPercentage);
  qvu_LogPrintf("   swTempMainWorkBuffSize:        %6d \n", s.swTempMainWorkBuffSize);
  qvu_LogPrintf("   swTempMainWorkBuffPercentage:  %6d \n", s.swTempMainWorkBuffPercentage);
  qvu_LogPrintf("\n");
  qvu_LogPrintf(" Hardware renderer:\n");
  qvu_LogPrintf("   hwNumTMUs:             %6d \n", s.hwNumTMUs);
  qvu_LogPrintf("   hwSolidMaterialsSet:   %6d \n", s.hwSolidMaterialsSet);
  qvu_LogPrintf("   hwAlphaMaterialsSet:   %6d \n", s.hwAlphaMaterialsSet);
  qvu_LogPrintf("   hwTriangleBursts:      %6d \n", s.hwTriangleBursts);
  qvu_LogPrintf("   hwBurstVerticesSent:   %6d \n", s.hwBurstVerticesSent);
  qvu_LogPrintf("\n");
  qvu_LogPrintf("   hwAlphaModeChanges:    %6d \n", s.hwAlphaModeChanges);
  qvu_LogPrintf("   hwTexModeChanges:      %6d \n", s.hwTexModeChanges);
  qvu_LogPrintf("   hwTexBlendModeChanges: %6d \n", s.hwTexBlendModeChanges);
  qvu_LogPrintf("   hwSmoothModeChanges:   %6d \n", s.hwSmoothModeChanges);
  qvu_LogPrintf("\n");
  qvu_LogPrintf("   hwTexMemUploaded[0]:  %6d (3dfx)\n", s.hwTexMemUploaded[0]);
  qvu_LogPrintf("   hwTexMemUploaded[1]:  %6d (3dfx)\n", s.hwTexMemUploaded[1]);
}

// The newest dump-depth entries of the ring, oldest first.
void traceSection() {
  qvu_LogPrintf("TRACED CALLS:\n");
  const int32_t depth = gTraceDumpDepth;
  for (int32_t k = 0; k < depth; ++k) {
    // The last step, k = depth - 1, lands on counter - 1, the newest entry. Unsigned arithmetic
    // makes going below zero well defined, and the mask works as a modulo only while the ring size
    // is a power of two. With a ring of 256, counter 5 and depth 8, the first slot is 253. A depth
    // above the ring size would print entries twice.
    const uint32_t slot =
        (static_cast<uint32_t>(gTraceCounter) - static_cast<uint32_t>(depth) + static_cast<uint32_t>(k)) &
        (qv_kTraceRingSize - 1);
    const qv_TraceEntry& entry = qv_TraceRing[slot];
    if (entry.name == nullptr) {
      qvu_LogPrintf(" <empty>");
    } else if (entry.name[0] == '\0') {
      qvu_LogPrintf(" <null string error>");
    } else if (entry.name[0] == '"') {
      // A message: written without its quotes.
      std::string message(entry.name + 1);
      // The emptiness test covers a name made of a single quote, where pop_back on an empty string
      // would be undefined.
      if (!message.empty() && message.back() == '"') message.pop_back();
      qvu_LogPrintf(" %s ", message.c_str());
    } else {
      qvu_LogPrintf(" %s ", entry.name);
    }
    // The marker is recognised by its address, not by its text; it says that the argument is the
    // integer in value.
    if (entry.text == qv_TraceIntMarker) {
      qvu_LogPrintf("  (%i)", entry.value);
    } else if (entry.text != nullptr) {
      qvu_LogPrintf("  (%s)", entry.text);
    }
    qvu_LogPrintf("\n");
  }
  qvu_LogPrintf("\n Total traced: %i\n", gTraceCounter);
}

}  // namespace

void qvu_WriteStateDump(int32_t flags) {
  // With the log closed or a dump already running, nothing is written and the flag is left alone.
  if (!qvu_IsLogOpen() || gInStateDump != 0) return;
  gInStateDump = 1;
  if (flags & qvu_kDumpMemory) {
    memorySection();
    qvu_LogPrintf("\n");
  }
  if (flags & qvu_kDumpVRAM) {
    vramSection();
    qvu_LogPrintf("\n");
  }
  if (flags & qvu_kDumpMemoryDetails) {
    qvu_LogPrintf("QARV MEMORY DETAILS:\n");
    // The module formats its own report and receives only the output function.
    qv_PrintMemInfo(printToLog);
    qvu_LogPrintf("\n");
  }
  if (flags & qvu_kDumpModules) {
    moduleSection();
    qvu_LogPrintf("\n");
  }
  if (flags & qvu_kDumpTextures) {
    qvu_LogPrintf("TEXTURES:\n");
    qv_PrintTextureTab(printToLog);
    qvu_LogPrintf("\n");
  }
  if (flags & qvu_kDumpTextureMemory) {
    qvu_LogPrintf("TEXTURE MEMORY DETAILS:\n");
    qv_PrintTexMemInfo(printToLog);
    qvu_LogPrintf("\n");
  }
  if (flags & qvu_kDumpStatistics) {
    statisticsSection();
    qvu_LogPrintf("\n");
  }
  if (flags & qvu_kDumpTrace) {
    traceSection();
    qvu_LogPrintf("\n");
  }
  // Reached on every path past the guard. A return added above would leave the flag set and
  // silence all later dumps.
  gInStateDump = 0;
}

namespace {

uint8_t gInErrorBlock = 0;  // inside an error block: another engine error writes none

}  // namespace

// Writes the same sections as an error block, but with the caller's flags. Called during a dump,
// it adds its heading and end line without sections.
void qvu_SaveLogState(int32_t flags) {
  if (!qvu_IsLogOpen()) return;
  qvu_LogPrintf("*** <LOG STATE> (no error) ***********************************************\n\n");
  trace_log::writeTimeLine("occurred on: ");
  qvu_WriteStateDump(flags);
  qvu_LogPrintf("\n*** state end ***\n\n");
}

void qvu_LogError(const qv_ErrorRecord* record) {
  if (!qvu_IsLogOpen() || gInErrorBlock != 0) return;
  // Raised before the text is composed, so an error reported while composing it or while dumping
  // returns at the guard instead of recursing.
  gInErrorBlock = 1;
  char text[qvu_kErrorTextSize];
  // The call passes no length, so the buffer's size must remain the constant shared with
  // qvu_ErrorText.
  qvu_ErrorText(record, text);
  qvu_LogPrintf("*** <QARV ERROR> ******************************************\n\n");
  trace_log::writeTimeLine("occurred on: ");
  qvu_LogPrintf("qv_Err: %s\n", text);
  // Uses the log's configured flags, as an error has no caller to choose the sections. If the
  // error arose inside a dump, this call returns at once and the block holds only the time and the
  // error text.
  qvu_WriteStateDump(gLogDumpFlags);
  qvu_LogPrintf("\n*** QARV error end ***\n\n");
  gInErrorBlock = 0;
}
