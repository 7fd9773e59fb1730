extends Node2D

# Frames to run (PEER_FRAMES, default 300), the quad turning; the first frame's
# time as the wall clock's milliseconds, so that the caller measures it from the
# process's launch.
var frames = 0
var limit = 300

func _ready():
	var asked = OS.get_environment("PEER_FRAMES")
	if asked != "":
		limit = int(asked)

func _process(_delta):
	frames += 1
	$Quad.rect_rotation = frames
	if frames == 1:
		print("first frame at %d ms" % OS.get_system_time_msecs())
	if frames >= limit:
		get_tree().quit()
