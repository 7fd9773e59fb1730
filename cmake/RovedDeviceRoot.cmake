# The device root a program uses when it names none (DefaultDeviceRootFolder):
# a "DeviceRoot" folder beside the executable holding the system frameworks the
# services load by path, so that they are on as on a device that has them. Metal
# is not among them: by default a build's rendering API stays OpenGL ES.
set(ROVED_DEVICE_FRAMEWORKS AdSupport AVKit GameController GameKit)

function(roved_device_root target)
  foreach(framework IN LISTS ROVED_DEVICE_FRAMEWORKS)
    add_custom_command(TARGET ${target} POST_BUILD
                       COMMAND ${CMAKE_COMMAND} -E make_directory
                               "$<TARGET_FILE_DIR:${target}>/DeviceRoot/System/Library/Frameworks/${framework}.framework")
  endforeach()
endfunction()
