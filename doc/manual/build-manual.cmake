# Builds garo.qch from the manual's pages and the screenshots: copies both into one folder and
# runs Qt's help generator with its link check. Any warning of the generator fails the build,
# so a page missing from the project, a broken link or a missing picture cannot pass.
#   cmake -DGENERATOR=... -DSOURCE=... -DSHOTS=... -DSTAGE=... -DOUTPUT=... -P build-manual.cmake
file(REMOVE_RECURSE ${STAGE})
file(GLOB pages ${SOURCE}/*.html ${SOURCE}/*.css ${SOURCE}/garo.qhp)
file(COPY ${pages} DESTINATION ${STAGE})
file(GLOB shots ${SHOTS}/*.png)
file(COPY ${shots} DESTINATION ${STAGE}/images)
execute_process(COMMAND ${GENERATOR} -s -c ${STAGE}/garo.qhp -o ${OUTPUT}.new
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
# A warning of Qt itself about the environment is no fault of the manual's.
string(REGEX REPLACE "QStandardPaths: [^\n]*\n?" "" out "${out}")
string(STRIP "${out}" out)
if(NOT result EQUAL 0 OR NOT out STREQUAL "")
    file(REMOVE ${OUTPUT}.new)
    message(FATAL_ERROR "The manual did not build cleanly:\n${out}")
endif()
file(RENAME ${OUTPUT}.new ${OUTPUT})
