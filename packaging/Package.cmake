# The Debian package, written by CPack's DEB generator: `make package` (scripts/package.sh).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME marqeth)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_PACKAGE_CONTACT "Marqeth developers <marqeth@marqeth.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "pinyin look-up, reading aloud and dictation for Chinese text")
# CPack puts the summary above this as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Marqeth shows every pinyin reading of a Chinese character and reads them
aloud with espeak-ng. Its recognition window takes dictation from the
microphone with pocketsphinx into a transcript that is saved after every
change, prefers the phrases of a word list, can paste each phrase into the
focused program, and can be trained to the user's voice.
.
The command marqeth-pinyin prints the readings for scripts.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The libraries the binaries link come from dpkg-shlibdeps. It cannot see what is read or loaded at run
# time: espeak-ng's voices, the English recognizer model, a font with the hanzi, and Qt's X11 platform
# plugin (part of libqt6gui6, which the binaries link anyway).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# espeak-ng and PulseAudio's client are loaded by the speech engine's thread, pocketsphinx only when
# listening starts, libXtst at the first synthetic paste, so dpkg-shlibdeps cannot see them
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "espeak-ng-data, pocketsphinx-en-us, fonts-noto-cjk | fonts-wqy-microhei, libespeak-ng1, libpulse0, libpocketsphinx3, libsphinxbase3, libxtst6")
# Sound goes through a PulseAudio server; the training tools are needed only by the training; Qt's
# translations give the standard buttons and context menus the user's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "pulseaudio | pipewire-pulse, sphinxtrain, sphinxbase-utils, pocketsphinx, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "fcitx5-frontend-qt6 | ibus")

include(CPack)
