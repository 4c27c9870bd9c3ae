#!/bin/sh
# Makes the folder tree that the directory-search test walks, and lists it with find.
#   make_fixture_tree.sh FOLDER
# FOLDER is made afresh; FOLDER.list receives one path per line, files and folders, as
# `find FOLDER -mindepth 1` prints them.
set -eu
root=${1:?usage: make_fixture_tree.sh FOLDER}
rm -rf "$root" "$root.list"
mkdir -p "$root/a/b/c" "$root/empty" "$root/dir with space/inner" "$root/.config" "$root/v1.2"
touch "$root/top.txt" "$root/README" "$root/with space.wav" "$root/.hidden" "$root/archive.tar.gz" \
      "$root/a/x.MID" "$root/a/b/deep.wav" "$root/a/b/c/leaf" "$root/a/b/c/Song.AIFF" \
      "$root/dir with space/inner/take one.aif" "$root/.config/settings.ini" "$root/v1.2/notes"
find "$root" -mindepth 1 > "$root.list"
