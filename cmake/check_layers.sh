#!/usr/bin/env bash
# Fails when a source file includes a header from a folder above its own.
# Layers from the bottom up, as "folder:include prefix"; a folder may include its own
# layer and every layer below it.
set -u
cd "$1"
layers=(
  platform/rtl:rtl platform/db:db platform/net:net platform/soap:soap platform/ui:ui
  platform/report:report services:services framework:framework tms:tms billing:billing
  property:property integrations:integrations module:module host:host tools:tools
)
status=0
for ((i = 0; i < ${#layers[@]}; i++)); do
  folder=${layers[i]%%:*}
  [ -d "$folder" ] || continue
  above=()
  for ((j = i + 1; j < ${#layers[@]}; j++)); do above+=("${layers[j]#*:}"); done
  [ ${#above[@]} -eq 0 ] && continue
  pattern="^[[:space:]]*#[[:space:]]*include[[:space:]]*\"($(IFS='|'; echo "${above[*]}"))/"
  if grep -rnE --include='*.h' --include='*.cpp' "$pattern" "$folder"; then status=1; fi
done
[ $status -eq 0 ] && echo "every include points at its own layer or one below"
exit $status
