# Finds garodb for the scripts of db/: $GARODB, else the build of this tree, else the PATH.
garodb=${GARODB:-}
if [ -z "$garodb" ]; then
    for candidate in "${GARO_BIN_DIR:-}/garodb" "$here/../build/bin/garodb"; do
        [ -x "$candidate" ] && garodb=$candidate && break
    done
fi
[ -z "$garodb" ] && garodb=$(command -v garodb || true)
if [ -z "$garodb" ] || [ ! -x "$garodb" ]; then
    echo "$(basename "$0"): garodb not found; build it first (script/build) or set GARODB" >&2
    exit 1
fi
