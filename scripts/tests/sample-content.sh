# shellcheck shell=bash
# Sourced by the tests' scripts: sample_content TOOL FOLDER writes the sample
# content into FOLDER. The build runs make-sample-content once into a tree
# beside it (sample-content, complete once sample-content.stamp is there,
# written after the tool was built); where that tree is there and newer than
# the tool, FOLDER gets a copy of it, the same bytes, instead of a run of
# the tool (about 3 s of CPU under the address checker). Else, or when the
# copy fails, the tool runs. Returns the tool's status, 0 for a copy.
sample_content() {
  local tool=$1 folder=$2 tree
  tree=$(dirname "$tool")/sample-content
  if [ -f "$tree.stamp" ] && [ "$tree.stamp" -nt "$tool" ] && [ -d "$tree" ] && [ ! -e "$folder" ]; then
    mkdir -p "$(dirname "$folder")"
    if cp -R "$tree" "$folder"; then
      return 0
    fi
    rm -rf "$folder"
  fi
  "$tool" "$folder" > /dev/null
}
