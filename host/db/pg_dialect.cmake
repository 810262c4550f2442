# Writes the server's copy of a script that both engines share: the script is written as the
# SQLite scripts are, and the few forms PostgreSQL reads otherwise are mapped here, so that the
# two copies cannot drift apart.
# Inputs: INPUT (the shared .sql), OUTPUT (the .sql to write), AFTER (optional: a script of the
# server's own appended to it).
file(READ ${INPUT} text)

# Column types: a column definition is a line of its own, "  name  TYPE ...".
string(REGEX REPLACE "\n( +[a-z_0-9]+ +)NUMBER" "\n\\1numeric" text "${text}")
string(REGEX REPLACE "\n( +[a-z_0-9]+ +)VARCHAR2" "\n\\1varchar" text "${text}")
string(REGEX REPLACE "\n( +[a-z_0-9]+ +)DATE" "\n\\1timestamp" text "${text}")
# An index belongs to its table's schema on the server: the schema moves to the table.
string(REGEX REPLACE "CREATE INDEX IF NOT EXISTS ([a-z_]+)\\.([a-z_0-9]+) ON ([a-z_0-9]+)"
                     "CREATE INDEX IF NOT EXISTS \\2 ON \\1.\\3" text "${text}")
# Binary literals X'...' become bytea's hex input, and char(n) is chr(n).
string(REGEX REPLACE "([^A-Za-z0-9_'])X'([0-9A-Fa-f]+)'" "\\1'\\\\x\\2'" text "${text}")
string(REGEX REPLACE "([^A-Za-z0-9_])char\\(" "\\1chr(" text "${text}")

# Whatever SQLite-only form is left would fail on the server only: stop the build instead.
foreach(form "VARCHAR2" "INSERT OR ")
  string(FIND "${text}" "${form}" left)
  if(NOT left EQUAL -1)
    message(FATAL_ERROR "${INPUT}: no server form for \"${form}\"")
  endif()
endforeach()

if(AFTER)
  file(READ ${AFTER} after)
  string(APPEND text "\n${after}")
endif()
file(WRITE ${OUTPUT}.tmp "${text}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
