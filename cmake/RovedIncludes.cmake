# The one reader of include lines that the configure's checks share.
include_guard(GLOBAL)

# roved_includes_of_areas(<out-var> <areas> <file>): the file's include lines that
# name a header of the areas, a regular expression of folders such as
# "Runtime|Classes" or "Game/ADV"; an empty list when it includes none.
function(roved_includes_of_areas out areas file)
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"(${areas})/")
    set(${out} ${lines} PARENT_SCOPE)
endfunction()
