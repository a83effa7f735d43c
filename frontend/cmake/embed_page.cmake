# Writes the Java class qelt.trace.report.PageFiles holding the report page's
# template, style and scripts, each as hexadecimal text in chunks short enough
# for class-file constants. The renderer reads the page from this class, not
# from jar resources: the agent puts the front-end jar on the boot class path
# while the JVM runs, and resources added so are not found.
#
#   cmake -DOUTPUT=PageFiles.java -DFILES="a.html;b.js" -P embed_page.cmake
set(chunk 60000)
set(cases "")
foreach(file ${FILES})
  get_filename_component(name "${file}" NAME)
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" length)
  set(chunks "")
  set(at 0)
  while(at LESS length)
    string(SUBSTRING "${hex}" ${at} ${chunk} piece)
    string(APPEND chunks "\n                    \"${piece}\",")
    math(EXPR at "${at} + ${chunk}")
  endwhile()
  string(APPEND cases "            case \"${name}\":\n                return new String[] {${chunks}\n                };\n")
endforeach()
file(WRITE "${OUTPUT}.tmp" "package qelt.trace.report;

/** The report page's files, made by the build from frontend/src/qelt/trace/report: do not edit. */
final class PageFiles {
    private PageFiles() {}

    /** The bytes of the file of this name as hexadecimal text, in chunks; null for no such file. */
    static String[] hex(String name) {
        switch (name) {
${cases}            default:
                return null;
        }
    }
}
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
