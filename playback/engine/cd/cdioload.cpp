// libcdio and its paranoia reader, opened on first use rather than at start (see
// ../lazylibrary.h): only reading a CD needs them.
//
// A libcdio function the engine starts to use is added below; until it is, the link
// fails with its name.
#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include "playback/engine/cd/cdtracktoc.h"
#include "playback/engine/lazylibrary.h"

namespace {

// The libraries the build linked against, by the names their loader entries carry.
zengine::LazyLibraries& Cdio() {
  static zengine::LazyLibraries libraries(
      "libcdio", {ZOVALIS_CDIO_SONAME, ZOVALIS_CDIO_CDDA_SONAME, ZOVALIS_CDIO_PARANOIA_SONAME});
  return libraries;
}

}  // namespace

namespace zengine {

void QuietCdio() {
  // A variable of the library's, not a function: written where the library keeps it.
  *static_cast<cdio_log_level_t*>(Cdio().Resolve("cdio_loglevel_default")) = CDIO_LOG_ERROR;
}

}  // namespace zengine

#define ZOVALIS_CDIO_CALL(ret, name, params, args) ZOVALIS_LAZY_CALL(Cdio(), ret, name, params, args)

ZOVALIS_CDIO_CALL(CdIo_t *, cdio_open, (const char *psz_source, driver_id_t driver_id), (psz_source, driver_id))
ZOVALIS_CDIO_CALL(void, cdio_destroy, (CdIo_t *p_cdio), (p_cdio))
ZOVALIS_CDIO_CALL(char **, cdio_get_devices, (driver_id_t driver_id), (driver_id))
ZOVALIS_CDIO_CALL(void, cdio_free_device_list, (char *device_list[]), (device_list))
ZOVALIS_CDIO_CALL(track_t, cdio_get_first_track_num, (const CdIo_t *p_cdio), (p_cdio))
ZOVALIS_CDIO_CALL(track_t, cdio_get_num_tracks, (const CdIo_t *p_cdio), (p_cdio))
ZOVALIS_CDIO_CALL(track_format_t, cdio_get_track_format, (const CdIo_t *p_cdio, track_t i_track), (p_cdio, i_track))
ZOVALIS_CDIO_CALL(lsn_t, cdio_get_track_last_lsn, (const CdIo_t *p_cdio, track_t i_track), (p_cdio, i_track))
ZOVALIS_CDIO_CALL(lsn_t, cdio_get_track_lsn, (const CdIo_t *p_cdio, track_t i_track), (p_cdio, i_track))
ZOVALIS_CDIO_CALL(cdrom_drive_t *, cdio_cddap_identify_cdio, (CdIo_t *p_cdio, int messagedest, char **ppsz_messages), (p_cdio, messagedest, ppsz_messages))
ZOVALIS_CDIO_CALL(int, cdio_cddap_open, (cdrom_drive_t *d), (d))
ZOVALIS_CDIO_CALL(bool, cdio_cddap_close_no_free_cdio, (cdrom_drive_t *d), (d))
ZOVALIS_CDIO_CALL(cdrom_paranoia_t *, cdio_paranoia_init, (cdrom_drive_t *d), (d))
ZOVALIS_CDIO_CALL(void, cdio_paranoia_free, (cdrom_paranoia_t *p), (p))
ZOVALIS_CDIO_CALL(void, cdio_paranoia_modeset, (cdrom_paranoia_t *p, int mode_flags), (p, mode_flags))
ZOVALIS_CDIO_CALL(int16_t *, cdio_paranoia_read, (cdrom_paranoia_t *p, void (*callback)(long int, paranoia_cb_mode_t)), (p, callback))
ZOVALIS_CDIO_CALL(lsn_t, cdio_paranoia_seek, (cdrom_paranoia_t *p, int32_t seek, int whence), (p, seek, whence))
