#!/usr/bin/env bash
# pulse_daemon.sh FOLDER: runs a private PulseAudio in the foreground, listening on FOLDER/native,
# with a speaker sink "spk" and a virtual 16 kHz microphone "vmic" that plays what is written to the
# sink "micsink". The daemon's arguments are written here only: start_pulse (pulse.sh) and
# testsupport::PulseDaemon both run this.
set -euo pipefail
folder=$1
exec pulseaudio -n --exit-idle-time=-1 --system=false --daemonize=no --log-target=stderr \
  --load="module-native-protocol-unix socket=$folder/native auth-anonymous=1" \
  --load="module-null-sink sink_name=spk" \
  --load="module-null-sink sink_name=micsink rate=16000 channels=1" \
  --load="module-remap-source master=micsink.monitor source_name=vmic" \
  --load=module-always-sink
