# Pictures of the review after a lost game and of a hint, taken in the real window (run by
# scripts/learn_screenshots.sh, which gives the output folder as the first argument).
set app tolvane-u
set out [lindex $argv 0]
proc g {script} { global app; send $app $script }
proc settle {ms} { after $ms {set ::tick 1}; vwait ::tick }
proc wait_for {script {ms 20000}} {
    set end [expr {[clock milliseconds] + $ms}]
    while {![uplevel 1 [list expr $script]]} {
        if {[clock milliseconds] > $end} { return 0 }
        settle 50
    }
    return 1
}
proc count {} {
    g {
        set n 0
        foreach b [winfo children .main.grid.board] {
            if {[string match *Played* [$b cget -style]]} { incr n }
        }
        set n
    }
}
# The picture of one window, cut from the whole screen.
proc shoot {window file} {
    global out
    lassign [g [list apply {{w} {
        update
        list [winfo rootx $w] [winfo rooty $w] [winfo width $w] [winfo height $w]
    }} $window]] x y w h
    exec import -window root -crop ${w}x${h}+${x}+${y} +repage $out/$file
    puts "$file: ${w}x${h}"
}

wait_for {[lsearch [winfo interps] $app] >= 0}
# The result question is answered "no" (no export) without a dialog on screen.
g {proc ::tk_messageBox args { return no }}
g {set ::tolvane::beginner_mode_var 1}
g {.main.actions.new_game invoke}
wait_for {[count] == 1}
# The human plays the largest number it may, the computer answers, to the end of the game.
proc play_out {} {
    while {[g {.main.actions.resign instate !disabled}]} {
        if {[g {.main.actions.hint instate !disabled}]} {
            set before [count]
            g {
                set m ""
                foreach b [winfo children .main.grid.board] {
                    if {[string match *Playable* [$b cget -style]]} { set m $b }
                }
                $m invoke
            }
            wait_for {[count] > $before + 1 || ![g {.main.actions.resign instate !disabled}]}
        }
        settle 100
    }
    settle 2500
}
play_out

# The next game is the human's to open: the hint lights a winning first move.
g {set ::tolvane::beginner_mode_var 0}
g {.main.actions.new_game invoke}
settle 500
g {.main.actions.hint invoke}
settle 800
shoot . hint.png

# 14 instead, the one opening that loses, and the game played out: the review shows where.
g {set ::tolvane::beginner_mode_var 1}
g {.main.grid.board.n14 invoke}
wait_for {[count] == 2}
play_out
g {.main.actions.review invoke}
g {wm geometry .review1 +40+40}
settle 800
shoot .review1 review-after-a-lost-game.png
exit 0
