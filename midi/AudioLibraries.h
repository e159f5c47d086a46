#pragma once
// The libraries under the MIDI backends print their errors on stderr unless given printers
// of their own, and libjack starts a JACK server of its own when a client finds none. The program
// reports failures through its own messages, and opening an output must never start a server.
namespace vorelin {

// Gives ALSA, JACK and GLib (for the messages without a domain) printers that drop what they are
// given, where the program is built with them, and keeps libjack from starting a server
// (JACK_NO_START_SERVER, unless the environment already says). Process-wide; cheap to call again.
void QuietAudioLibraries();

} // namespace vorelin
