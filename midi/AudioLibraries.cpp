#include "midi/AudioLibraries.h"

#include <cstdlib>
#include <mutex>

#ifdef VORELIN_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif
#ifdef VORELIN_HAVE_JACK
#include <jack/jack.h>
#endif
#ifdef VORELIN_HAVE_GLIB
#include <glib.h>
#endif

namespace vorelin {
namespace {

#ifdef VORELIN_HAVE_ALSA
void DropAlsaMessage(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/,
                     const char* /*format*/, ...) {}
#endif
#ifdef VORELIN_HAVE_JACK
void DropJackMessage(const char* /*message*/) {}
#endif
#ifdef VORELIN_HAVE_GLIB
void DropGlibMessage(const gchar* /*domain*/, GLogLevelFlags /*level*/, const gchar* /*message*/,
                     gpointer /*data*/) {}
#endif

void Quiet() {
#ifdef VORELIN_HAVE_ALSA
    snd_lib_error_set_handler(DropAlsaMessage);
#endif
#ifdef VORELIN_HAVE_JACK
    jack_set_error_function(DropJackMessage);
    jack_set_info_function(DropJackMessage);
#endif
#ifdef VORELIN_HAVE_GLIB
    // FluidSynth's second sound font loader (libinstpatch) reports a damaged sound font through
    // GLib's messages without a domain, on top of what FluidSynth's own log says.
    g_log_set_handler(nullptr,
                      static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
                      DropGlibMessage, nullptr);
#endif
    // Without it a synthesizer that tries JACK where no server runs forks jackd, which prints on
    // our stderr and takes seconds to give up on a machine without a sound card.
    setenv("JACK_NO_START_SERVER", "1", 0);
}

} // namespace

void QuietAudioLibraries() {
    static std::once_flag once;
    std::call_once(once, Quiet);
}

} // namespace vorelin
