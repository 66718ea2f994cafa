/*
 * Pumps one stored file's content from the walk's container stream into a temporary file in the
 * current directory, which takes its real name only once every step has succeeded.
 */
#include <algorithm>
#include <cstdio>

#include "container/cipher.h"
#include "container/content_pump.h"
#include "platform/dos/dos_stream_io.h"
#include "platform/dos/dos_temp_file.h"
#include "protect/unprotect_walk.h"

bool CFS_Write_Restored(Restore_Walk& w, const CFS_File_Entry& e, const std::string& leaf,
                        const Dos_FileId* replace) {
  Dos_TempFile file;
  if (file.Create(".", leaf.c_str()) != 0) return false;
  FILE* out = file.Stream();
  if (!out) return false;
  CFS_Content content;
  if (!w.stream || !CFS_Content_Begin(w.stream, &content)) return false;
  CFS_Pump pump;
  pump.into_container = false;
  pump.from = w.stream;
  pump.to = out;
  pump.content = &content;
  pump.size = static_cast<uint32_t>(e.size);
  pump.stop = [&w] { return w.ctx.Poll(); };
  pump.progress = w.ctx.io().progress;
  if (CFS_Content_Pump(pump) != CFS_PUMP_OK) return false;
  // Date and attributes are given before the commit, so the file does not appear under its name
  // without them.
  file.SetTime(e.date, e.time);
  file.SetAttr(e.attrib);
  // An abort drops the temporary: no part of the file comes under its name.
  if (w.ctx.Poll()) return false;
  return file.Commit(replace) == 0;
}
